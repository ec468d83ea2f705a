// Without a display: the toolkit's base and image handlers only.
#include <wx/image.h>

#include "tests/support/TestMain.h"

VLX_TEST_SETUP(imageHandlers) { wxInitAllImageHandlers(); }
