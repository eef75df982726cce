/*
 * Ends the process through _exit, which leaves buffered stdio output unflushed.
 */
#include <unistd.h>

#include "platform/EndProcess.h"

void EndProcessNow(int status) {
    _exit(status);
}
