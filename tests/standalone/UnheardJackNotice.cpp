// Preloaded into the program by a test: JACK's shutdown notice never arrives, so
// the server goes away unheard, as it does in the moment before its notice comes.
// Makes that moment last: a start then fails on a server the program thinks runs.
#include <jack/jack.h>

extern "C" void jack_on_shutdown(jack_client_t*, JackShutdownCallback, void*) {}
