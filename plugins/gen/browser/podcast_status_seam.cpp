// The status words of the browser's status line (see the header).
#include "plugins/gen/browser/podcast_status_seam.h"

LibraryStatusWords ReadLibraryStatusWords() { return {}; }
