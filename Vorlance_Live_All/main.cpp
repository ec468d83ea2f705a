// The standalone program: the toolkit's entry with our application object.
#include <wx/app.h>

#include "Vorlance_Live_All/liveApp.h"

wxIMPLEMENT_APP_NO_MAIN(MyApp);

int main(int argc, char** argv) {
    return wxEntry(argc, argv);
}
