// Deleting from the navigation screen: Del removes the highlighted file or
// empty directory, asking "Delete?" first while deleteSafety is on (Ins
// toggles it). The listing is edited in place; a directory emptied below the
// root is left for its parent, with the safety back on.
#pragma once

#include "navigator/navigator_state.h"

// True when the highlighted item may be deleted (always, with the safety off).
bool confirmDelete(NavigationPass& pass);
// The Del key: continue (not confirmed), rebuild (the listing changed or a
// refusal was shown) or end (the directory was emptied and left).
PassStep deleteHighlighted(NavigationPass& pass);
