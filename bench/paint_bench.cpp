// What showing one frame costs the window thread: the view's 640 x 480 rectangle of the client
// image going out to a 32-bit window surface. The Qt cases paint into a surface as the window
// system gives it (a 32-bit image) with the toolkit's own painter, in a running application so
// that the painter works as it does in the viewer (helper threads included: their time counts,
// as CPU time of the process).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <vector>

#include "bench/BenchFloor.h"
#include "platform/ClientImage32.h"
#include "platform/DrawContext.h"

namespace {

// The viewer's client area and view, in pixels.
constexpr int kClientWidth = 775;
constexpr int kClientHeight = 726;
constexpr RECT kView{26, 32, 26 + 640, 32 + 480};

CClientImage MakeClient() {
    CClientImage image(kClientWidth, kClientHeight, COLORREF3{240, 240, 240});
    for (int y = kView.top; y < kView.bottom; ++y) {
        for (int x = kView.left; x < kView.right; ++x) {
            image.SetPixel(x, y,
                           COLORREF3{static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                     static_cast<uint8_t>(x ^ y)});
        }
    }
    return image;
}

const QRect kViewRect(kView.left, kView.top, kView.right - kView.left, kView.bottom - kView.top);

// The conversion alone, into a client-sized 32-bit image (the Qt backend) or into rows of just
// the rectangle (the Win32 backend, before SetDIBitsToDevice).
void ConvertView32(benchmark::State& state) {
    const CClientImage image = MakeClient();
    std::vector<uint32_t> out(size_t{kClientWidth} * kClientHeight);
    for (auto _ : state) {
        CopyAs32(image, kView, 0xFF, out.data() + size_t{kView.top} * kClientWidth + kView.left,
                 kClientWidth);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// Before: the painter handed the 24-bit client image, wrapped in place, converting it itself.
void QtPaintView24(benchmark::State& state) {
    CClientImage image = MakeClient();
    QImage surface(kClientWidth, kClientHeight, QImage::Format_RGB32);
    const QImage wrapped(image.Data(), image.Width(), image.Height(), image.Stride(),
                         QImage::Format_BGR888);
    for (auto _ : state) {
        QPainter painter(&surface);
        painter.drawImage(kViewRect, wrapped, kViewRect);
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}

// After: the rectangle converted once to the surface's format, which the painter copies.
void QtPaintView32(benchmark::State& state) {
    const CClientImage image = MakeClient();
    QImage surface(kClientWidth, kClientHeight, QImage::Format_RGB32);
    QImage paint(kClientWidth, kClientHeight, QImage::Format_RGB32);
    auto* pBits = reinterpret_cast<uint32_t*>(paint.bits());
    const size_t stride = static_cast<size_t>(paint.bytesPerLine()) / sizeof(uint32_t);
    for (auto _ : state) {
        CopyAs32(image, kView, 0xFF, pBits + size_t{kView.top} * stride + kView.left, stride);
        QPainter painter(&surface);
        painter.drawImage(kViewRect.topLeft(), paint, kViewRect);
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}

}  // namespace

BENCHMARK(CopyFloor);
BENCHMARK(ConvertView32)->Unit(benchmark::kMicrosecond);
// CPU time of the whole process: the painter's helper threads are part of the cost.
BENCHMARK(QtPaintView24)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(QtPaintView32)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // The painter's helper threads belong to the application; without a display the offscreen
    // platform serves.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RunBesideFloor(argc, argv);
}
