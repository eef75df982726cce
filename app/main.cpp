#include "platform/App.h"
#include "platform/qt/QtPlatform.h"

int main(int argc, char** argv) {
    CQtPlatform platform;
    return AfxWinMain(platform, argc, argv);
}
