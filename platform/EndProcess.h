// Ends the process at once with a status: no exit handlers, no static destructors, no library
// detach code, any of which may wait on a thread that never comes back.
#pragma once

[[noreturn]] void EndProcessNow(int status);
