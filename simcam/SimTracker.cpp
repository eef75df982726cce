#include "simcam/SimTracker.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace simcam {

namespace {

// Pixels the seed search looks at together.
constexpr int kScanRun = 32;
static_assert(kSmallPixels % kScanRun == 0);

// Whether any of kScanRun samples lies inside [lo, hi) and is measured. Written without
// branches so that the compiler can take the samples a vector at a time.
bool AnyInRange(const uint16_t* depth, int lo, int hi) {
    int n = 0;
    for (int i = 0; i < kScanRun; ++i) {
        const int d = depth[i];
        n += static_cast<int>(d != 0) & static_cast<int>(d >= lo) & static_cast<int>(d < hi);
    }
    return n != 0;
}

}  // namespace

CTracker::CTracker() : m_label(kSmallPixels), m_queue(kSmallPixels) {}

void CTracker::Track(const uint16_t* depth, const SimParams& params, TrackResult* out) {
    *out = TrackResult{};
    if (depth == nullptr) {
        return;
    }
    const int lo = TrackNear(params);
    const int hi = TrackFar(params);

    // The last frame's labels are on the pixels it queued and nowhere else.
    for (int i = 0; i < m_nLabelled; ++i) {
        m_label[m_queue[i]] = 0;
    }
    m_nLabelled = 0;
    Region best[kMaxObjects];
    int nBest = 0;
    int nQueued = 0;
    int nextId = 1;
    for (int seed = 0; seed < kSmallPixels; ++seed) {
        // Most of the image lies outside the tracking interval: a run of pixels none of which
        // lies inside it holds no seed and is passed over whole.
        if (seed % kScanRun == 0 && !AnyInRange(depth + seed, lo, hi)) {
            seed += kScanRun - 1;
            continue;
        }
        if (m_label[seed] != 0 || depth[seed] == 0 || depth[seed] < lo || depth[seed] >= hi) {
            continue;
        }
        const Region r = Fill(depth, lo, hi, seed, nextId++, nQueued);
        nQueued = r.nStart + r.nPixels;
        if (r.nPixels >= kMinObjectPixels) {
            KeepNearest(best, &nBest, r);
        }
    }
    m_nLabelled = nQueued;
    out->nCount = nBest;
    for (int i = 0; i < nBest; ++i) {
        Describe(depth, best[i], &out->obj[i]);
    }
}

CTracker::Region CTracker::Fill(const uint16_t* depth, int lo, int hi, int seed, int id,
                                int nQueued) {
    auto inRange = [&](int p) { return depth[p] != 0 && depth[p] >= lo && depth[p] < hi; };
    // Flood fill over 8-neighbours that continue the same surface.
    Region r;
    r.nId = id;
    r.nStart = nQueued;
    r.nMinMm = depth[seed];
    m_label[seed] = r.nId;
    m_queue[nQueued++] = seed;
    for (int head = r.nStart; head < nQueued; ++head) {
        const int p = m_queue[head];
        const int x = p % kSmallWidth, y = p / kSmallWidth;
        r.nMinMm = std::min<int>(r.nMinMm, depth[p]);
        for (int ny = std::max(0, y - 1); ny <= std::min(kSmallHeight - 1, y + 1); ++ny) {
            for (int nx = std::max(0, x - 1); nx <= std::min(kSmallWidth - 1, x + 1); ++nx) {
                const int q = ny * kSmallWidth + nx;
                if (m_label[q] == 0 && inRange(q) &&
                    std::abs(int{depth[q]} - int{depth[p]}) <= kJoinStepMm) {
                    m_label[q] = r.nId;
                    m_queue[nQueued++] = q;
                }
            }
        }
    }
    r.nPixels = nQueued - r.nStart;
    return r;
}

void CTracker::KeepNearest(Region* best, int* nBest, const Region& r) {
    // The two regions with the nearest points, nearest first; ties keep scan order.
    int at = *nBest;
    while (at > 0 && r.nMinMm < best[at - 1].nMinMm) {
        --at;
    }
    if (at < kMaxObjects) {
        for (int i = std::min(*nBest, kMaxObjects - 1); i > at; --i) {
            best[i] = best[i - 1];
        }
        best[at] = r;
        *nBest = std::min(*nBest + 1, kMaxObjects);
    }
}

float CTracker::NeighbourhoodMean(const uint16_t* depth, const Region& region, int x, int y) const {
    int sum = 0, n = 0;
    for (int ny = std::max(0, y - 1); ny <= std::min(kSmallHeight - 1, y + 1); ++ny) {
        for (int nx = std::max(0, x - 1); nx <= std::min(kSmallWidth - 1, x + 1); ++nx) {
            const int q = ny * kSmallWidth + nx;
            if (m_label[q] == region.nId) {
                sum += depth[q];
                ++n;
            }
        }
    }
    return static_cast<float>(sum) / static_cast<float>(n);
}

void CTracker::Describe(const uint16_t* depth, const Region& region, TrackedObject* obj) const {
    double sumX = 0.0, sumY = 0.0, sumZ = 0.0;
    RECT box{kSmallWidth, kSmallHeight, 0, 0};
    float bestMean = 1e9f;
    int bestP = m_queue[region.nStart];
    for (int i = region.nStart; i < region.nStart + region.nPixels; ++i) {
        const int p = m_queue[i];
        const int x = p % kSmallWidth, y = p / kSmallWidth;
        sumX += x;
        sumY += y;
        sumZ += depth[p];
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
        // The peak is judged on the mean of the region's pixels around it, so one noisy
        // sample cannot pull it across the object.
        const float mean = NeighbourhoodMean(depth, region, x, y);
        // Equal neighbourhoods: the nearer sample itself, then scan order.
        if (mean < bestMean || (mean == bestMean && (depth[p] < depth[bestP] ||
                                                     (depth[p] == depth[bestP] && p < bestP)))) {
            bestMean = mean;
            bestP = p;
        }
    }
    const int n = region.nPixels;
    obj->nPixels = n;
    obj->rcObject = box;
    obj->peak = {static_cast<float>(bestP % kSmallWidth),
                 static_cast<float>(bestP / kSmallWidth),  // NOLINT(bugprone-integer-division): row
                 bestMean};
    obj->center = {static_cast<float>(sumX / n), static_cast<float>(sumY / n),
                   static_cast<float>(sumZ / n)};
    SpanBoxes(depth, region, bestMean, obj);
}

void CTracker::SpanBoxes(const uint16_t* depth, const Region& region, float peakMm,
                         TrackedObject* obj) const {
    RECT hand{kSmallWidth, kSmallHeight, 0, 0};
    RECT front = hand;
    const float handFar = peakMm + static_cast<float>(kHandSpanMm);
    const float frontFar = peakMm + static_cast<float>(kFrontSpanMm);
    auto grow = [](RECT* box, int x, int y) {
        box->left = std::min<LONG>(box->left, x);
        box->top = std::min<LONG>(box->top, y);
        box->right = std::max<LONG>(box->right, x + 1);
        box->bottom = std::max<LONG>(box->bottom, y + 1);
    };
    for (int i = region.nStart; i < region.nStart + region.nPixels; ++i) {
        const int p = m_queue[i];
        const float d = static_cast<float>(depth[p]);
        if (d <= handFar) {
            const int x = p % kSmallWidth, y = p / kSmallWidth;
            grow(&hand, x, y);
            if (d <= frontFar) {
                grow(&front, x, y);
            }
        }
    }
    // No pixel within a span of the smoothed peak: the next larger box, so they stay nested.
    if (hand.right == 0) {
        hand = obj->rcObject;
    }
    if (front.right == 0) {
        front = hand;
    }
    obj->rcHand = hand;
    obj->rcFront = front;
}

void FillPeakInfo(const TrackResult& result, PeakInfo* info) {
    PeakInfo rec;
    std::memset(&rec, 0, sizeof(rec));
    const int n = std::clamp(result.nCount, 0, kMaxObjects);
    for (int i = 0; i < n; ++i) {
        const TrackedObject& o = result.obj[i];
        rec.box[i] = o.rcFront;
        rec.peak[i] = o.peak;
        rec.center[i] = o.center;
        rec.valid[i] = 1;
        rec.area[i] = o.rcHand;
    }
    std::memcpy(info, &rec, sizeof(rec));
}

}  // namespace simcam
