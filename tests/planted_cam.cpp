// A library planted where the viewer must never look: its constructor leaves a mark (the file
// named by ZOLV_PLANTED_MARK), so a test can tell whether it was ever loaded.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

__attribute__((constructor)) static void LeaveMark() {
    const char* mark = std::getenv("ZOLV_PLANTED_MARK");
    if (mark != nullptr) {
        const int fd = open(mark, O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
        }
    }
}

extern "C" __attribute__((visibility("default"))) int ZOLV_IsCameraConnected(void) {
    return 1;
}
