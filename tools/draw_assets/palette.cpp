/*
 * Reduces a picture to 8-bit indexed form by median cut over its distinct RGBA colours. The
 * colours are counted and sorted into one vector, and boxes, which are index ranges into it, are
 * split until the table is full or no box can be divided. widestChannel picks the box and channel
 * to split, weightedMean turns each finished box into a table entry, and a last pass over the
 * pixels looks up their entries.
 */
#include "tools/draw_assets/palette.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace draw_assets {
namespace {

struct Colour {
    std::array<int, 4> channel; // red, green, blue, alpha
    int64_t count = 0;
};

std::array<int, 4> channels(QRgb rgb)
{
    return {qRed(rgb), qGreen(rgb), qBlue(rgb), qAlpha(rgb)};
}

// The channel with the widest spread inside `colours`, and that spread.
std::pair<int, int> widestChannel(std::span<const Colour> colours)
{
    int best = 0;
    // Below any real spread, so a lone colour still yields channel 0. `colours` must not be empty,
    // as both iterators are dereferenced.
    int bestRange = -1;
    for (int c = 0; c < 4; ++c) {
        const auto [low, high] =
            std::minmax_element(colours.begin(), colours.end(),
                                [c](const Colour& a, const Colour& b) { return a.channel[c] < b.channel[c]; });
        if (high->channel[c] - low->channel[c] > bestRange) {
            best = c;
            bestRange = high->channel[c] - low->channel[c];
        }
    }
    return {best, bestRange};
}

QRgb weightedMean(std::span<const Colour> colours)
{
    std::array<int64_t, 4> sum{};
    int64_t total = 0;
    for (const Colour& colour : colours) {
        for (int c = 0; c < 4; ++c)
            sum[c] += int64_t(colour.channel[c]) * colour.count;
        total += colour.count;
    }
    // Adding half the total rounds to nearest: three pixels of 10 and one of 13 give (43 + 2) / 4
    // = 11. A lone colour comes back unchanged.
    const auto mean = [&](int c) { return int((sum[c] + total / 2) / total); };
    return qRgba(mean(0), mean(1), mean(2), mean(3));
}

} // namespace

QImage toPalette256(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);

    // Every colour but full transparency, with its pixel count, in a fixed order.
    QHash<QRgb, int64_t> counts;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (const QRgb rgb = argb.pixel(x, y); qAlpha(rgb) != 0)
                ++counts[rgb];
    std::vector<Colour> colours;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        colours.push_back({channels(it.key()), it.value()});
    // QHash order can differ between runs; sorting the unique keys makes the palette repeatable.
    std::sort(colours.begin(), colours.end(), [](const Colour& a, const Colour& b) { return a.channel < b.channel; });

    // Boxes of neighbouring colours, split at the weighted median of their
    // widest channel until there are 255 (entry 0 is full transparency).
    struct Box {
        std::size_t begin, end;
    };
    // A fully transparent picture starts with one empty box, which is never split and gets no
    // entry.
    std::vector<Box> boxes{{0, colours.size()}};
    while (boxes.size() < 255) {
        auto widest = boxes.end();
        // Colours are distinct, so a box of two or more has a spread of at least 1 and beats this
        // start.
        int widestRange = 0;
        int widestChannelIndex = 0;
        for (auto box = boxes.begin(); box != boxes.end(); ++box) {
            if (box->end - box->begin < 2)
                continue;
            const auto [channel, range] =
                widestChannel(std::span<const Colour>(colours).subspan(box->begin, box->end - box->begin));
            if (range > widestRange) {
                widest = box;
                widestRange = range;
                widestChannelIndex = channel;
            }
        }
        if (widest == boxes.end())
            break; // every colour has an entry of its own
        const auto first = colours.begin() + std::ptrdiff_t(widest->begin);
        const auto last = colours.begin() + std::ptrdiff_t(widest->end);
        const int c = widestChannelIndex;
        std::stable_sort(first, last, [c](const Colour& a, const Colour& b) { return a.channel[c] < b.channel[c]; });
        int64_t total = 0;
        for (auto it = first; it != last; ++it)
            total += it->count;
        int64_t seen = 0;
        auto cut = first;
        // Counts 1, 2, 5 (total 8) put the first two below the cut, 3 pixels against 5. Stopping
        // before the last colour keeps the upper half filled.
        while (cut + 1 != last && (seen + cut->count) * 2 <= total)
            seen += (cut++)->count;
        // Happens when the first colour alone holds over half the pixels, as with counts 5, 1, 1.
        if (cut == first)
            ++cut; // each half keeps at least one colour
        const std::size_t middle = std::size_t(cut - colours.begin());
        // Taken before widest->end is overwritten; push_back comes last because it may invalidate
        // `widest`.
        const Box upper{middle, widest->end};
        widest->end = middle;
        boxes.push_back(upper);
    }

    QList<QRgb> table{qRgba(0, 0, 0, 0)};
    QHash<QRgb, int> indexOf;
    for (const Box& box : boxes) {
        if (box.begin == box.end)
            continue;
        const std::span<const Colour> members =
            std::span<const Colour>(colours).subspan(box.begin, box.end - box.begin);
        table.push_back(weightedMean(members));
        for (const Colour& colour : members)
            indexOf.insert(qRgba(colour.channel[0], colour.channel[1], colour.channel[2], colour.channel[3]),
                           int(table.size() - 1));
    }

    QImage indexed(argb.size(), QImage::Format_Indexed8);
    indexed.setColorTable(table);
    for (int y = 0; y < argb.height(); ++y) {
        uchar* line = indexed.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb rgb = argb.pixel(x, y);
            // The lookup reads the same converted pixels that were counted, so each colour is
            // found; 255 boxes plus entry 0 keep the index within a byte.
            line[x] = uchar(qAlpha(rgb) == 0 ? 0 : indexOf.value(rgb));
        }
    }
    return indexed;
}

} // namespace draw_assets
