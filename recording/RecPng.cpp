#include "recording/RecPng.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "recording/RecFile.h"

namespace rec {

namespace {

// libpng reports an error by a callback that must not return: it jumps back to the setjmp of
// the call that failed. Everything such a jump could skip lives in these plain contexts or in
// the caller's objects, so no destructor is ever jumped over.
struct PngContext {
    const uint8_t* pIn = nullptr;
    size_t nInSize = 0;
    size_t nInPos = 0;
    std::vector<uint8_t>* pOut = nullptr;
    std::vector<png_bytep> rows;
    size_t nAllocated = 0;  // by libpng and zlib, summed
    char szError[200] = {};
    char szWarning[120] = {};  // libpng says why a header is invalid in a warning first
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp msg) {
    auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
    if (ctx->szWarning[0] != '\0') {
        std::snprintf(ctx->szError, sizeof ctx->szError, "%s (%s)", msg != nullptr ? msg : "error",
                      ctx->szWarning);
    } else {
        std::snprintf(ctx->szError, sizeof ctx->szError, "%s", msg != nullptr ? msg : "error");
    }
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp png, png_const_charp msg) {
    auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
    if (ctx->szWarning[0] == '\0' && msg != nullptr) {
        std::snprintf(ctx->szWarning, sizeof ctx->szWarning, "%s", msg);
    }
}

void ReadFromMemory(png_structp png, png_bytep data, size_t length) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    if (length > ctx->nInSize - ctx->nInPos) {
        png_error(png, "the file ends early");
    }
    std::memcpy(data, ctx->pIn + ctx->nInPos, length);
    ctx->nInPos += length;
}

void WriteToMemory(png_structp png, png_bytep data, size_t length) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    ctx->pOut->insert(ctx->pOut->end(), data, data + length);
}

void FlushNothing(png_structp) {}

png_voidp AllocCounted(png_structp png, png_alloc_size_t size) {
    auto* ctx = static_cast<PngContext*>(png_get_mem_ptr(png));
    ctx->nAllocated += size;
    return std::malloc(size);
}

void FreeCounted(png_structp, png_voidp p) {
    std::free(p);
}

bool IsLittleEndianHost() {
    const uint16_t one = 1;
    uint8_t first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// How a PNG stores each pixel format.
struct PngLayout {
    int nColourType = PNG_COLOR_TYPE_GRAY;
    int nBitDepth = 8;
};

PngLayout PngLayoutOf(EPixelFormat format) {
    switch (format) {
        case EPixelFormat::Gray8:
            break;
        case EPixelFormat::Gray16:
            return PngLayout{PNG_COLOR_TYPE_GRAY, 16};
        case EPixelFormat::Rgb8:
            return PngLayout{PNG_COLOR_TYPE_RGB, 8};
        case EPixelFormat::Rgba8:
            return PngLayout{PNG_COLOR_TYPE_RGB_ALPHA, 8};
    }
    return PngLayout{};
}

// The pixel format of a PNG's layout; false for any layout a recording does not use.
bool FormatOfPng(int colourType, int bitDepth, EPixelFormat* format) {
    for (const EPixelFormat f :
         {EPixelFormat::Gray8, EPixelFormat::Gray16, EPixelFormat::Rgb8, EPixelFormat::Rgba8}) {
        const PngLayout layout = PngLayoutOf(f);
        if (layout.nColourType == colourType && layout.nBitDepth == bitDepth) {
            *format = f;
            return true;
        }
    }
    return false;
}

// The pixels of a PNG whose header has been read, into out. A failure jumps back to the
// caller's setjmp.
void ReadPixels(png_structp png, png_infop info, EPixelFormat format, PngContext& ctx, Image* out) {
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (format == EPixelFormat::Gray16 && IsLittleEndianHost()) {
        png_set_swap(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t stride = size_t(w) * size_t(BytesPerPixel(format));
    if (png_get_rowbytes(png, info) != stride) {
        png_error(png, "unexpected row size");
    }
    out->data.resize(stride * h);
    ctx.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) {
        ctx.rows[y] = out->data.data() + size_t(y) * stride;
    }
    png_read_image(png, ctx.rows.data());
    png_read_end(png, nullptr);
    out->width = int(w);
    out->height = int(h);
    out->format = format;
}

// DecodePng's work, in the caller's context (which counts libpng's allocations).
bool DecodeInto(const uint8_t* bytes, size_t size, const PngLimits& limits, PngContext& ctx,
                Image* out, std::string* err) {
    out->width = 0;
    out->height = 0;
    out->data.clear();
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        *err = size == 0 ? "the file is empty" : "not a PNG file";
        return false;
    }
    ctx.pIn = bytes;
    ctx.nInSize = size;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &ctx, &OnPngError,
                                               &OnPngWarning, &ctx, &AllocCounted, &FreeCounted);
    if (png == nullptr) {
        *err = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *err = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        *err = std::string("corrupt PNG: ") + ctx.szError;
        png_destroy_read_struct(&png, &info, nullptr);
        out->data.clear();
        out->width = 0;
        out->height = 0;
        return false;
    }
    png_set_read_fn(png, &ctx, &ReadFromMemory);
    // Dimensions beyond the limits are refused while the header is read, before any pixel
    // memory; text and other side chunks may not claim much either.
    png_set_user_limits(png, png_uint_32(limits.nMaxWidth), png_uint_32(limits.nMaxHeight));
    png_set_chunk_malloc_max(png, 1u << 20);
    // Every side chunk but tRNS (text, compressed text, colour profiles, unknown ones) is
    // skipped over its checksum, never inflated: no colour conversion here reads them, and a
    // file may hold hundreds of compressed megabytes of text.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_cache_max(png, 64);
    png_read_info(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    EPixelFormat format = EPixelFormat::Gray8;
    if (!FormatOfPng(colourType, bitDepth, &format)) {
        std::snprintf(ctx.szError, sizeof ctx.szError,
                      "unsupported pixel layout (colour type %d, %d bits)", colourType, bitDepth);
        png_destroy_read_struct(&png, &info, nullptr);
        *err = ctx.szError;
        return false;
    }
    ReadPixels(png, info, format, ctx, out);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

int BytesPerPixel(EPixelFormat format) {
    switch (format) {
        case EPixelFormat::Gray8:
            return 1;
        case EPixelFormat::Gray16:
            return 2;
        case EPixelFormat::Rgb8:
            return 3;
        case EPixelFormat::Rgba8:
            return 4;
    }
    return 1;
}

const char* PixelFormatName(EPixelFormat format) {
    switch (format) {
        case EPixelFormat::Gray8:
            return "8-bit grey";
        case EPixelFormat::Gray16:
            return "16-bit grey";
        case EPixelFormat::Rgb8:
            return "8-bit RGB";
        case EPixelFormat::Rgba8:
            return "8-bit RGBA";
    }
    return "?";
}

bool EncodePng(const uint8_t* pixels, int width, int height, EPixelFormat format, bool bBgr,
               int level, std::vector<uint8_t>* out, std::string* err) {
    out->clear();
    if (width <= 0 || height <= 0 || pixels == nullptr) {
        *err = "no pixels to write";
        return false;
    }
    PngContext ctx;
    ctx.pOut = out;
    const size_t stride = size_t(width) * size_t(BytesPerPixel(format));
    ctx.rows.resize(size_t(height));
    for (int y = 0; y < height; ++y) {
        ctx.rows[size_t(y)] = const_cast<png_bytep>(pixels + size_t(y) * stride);
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, &OnPngError, &OnPngWarning);
    if (png == nullptr) {
        *err = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *err = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        *err = ctx.szError;
        png_destroy_write_struct(&png, &info);
        out->clear();
        return false;
    }
    png_set_write_fn(png, &ctx, &WriteToMemory, &FlushNothing);
    const PngLayout layout = PngLayoutOf(format);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), layout.nBitDepth,
                 layout.nColourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // No filter and fast compression keep a writer thread ahead of 30 VGA frames a second: on
    // depth images (runs of equal samples, doubled pixels) no filter measured both faster and
    // smaller than the sub filter (docs/performance.md).
    png_set_compression_level(png, level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    if (layout.nBitDepth == 16 && IsLittleEndianHost()) {
        png_set_swap(png);
    }
    if (bBgr && (format == EPixelFormat::Rgb8 || format == EPixelFormat::Rgba8)) {
        png_set_bgr(png);
    }
    png_write_image(png, ctx.rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool DecodePng(const uint8_t* bytes, size_t size, const PngLimits& limits, Image* out,
               std::string* err, PngCost* cost) {
    PngContext ctx;
    const bool ok = DecodeInto(bytes, size, limits, ctx, out, err);
    if (cost != nullptr) {
        cost->nAllocatedBytes = ctx.nAllocated;
    }
    return ok;
}

bool ReadPngFile(const std::string& path, const PngLimits& limits, Image* out, std::string* err) {
    std::vector<uint8_t> bytes;
    // A PNG of the largest accepted image compresses to no more than its raw size plus a
    // little; anything much bigger is not one of ours.
    const size_t maxBytes = size_t(limits.nMaxWidth) * size_t(limits.nMaxHeight) * 8 + 65536;
    if (!ReadWholeFile(path, maxBytes, &bytes, err)) {
        return false;
    }
    return DecodePng(bytes.data(), bytes.size(), limits, out, err);
}

}  // namespace rec
