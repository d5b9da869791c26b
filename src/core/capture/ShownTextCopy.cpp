/*
 * Copies a range of the console's shown text by decoding the stored bytes again rather than asking
 * the store for text. what() runs on the store's thread: it clamps the range, finds the byte and
 * shown start of the line holding `from`, and takes a snapshot of the blocks. read() decodes from
 * that line start with fresh LineBreaks and DeviceTextDecoder, drops the text before `from` as it
 * goes, and stops once `to` is reached.
 */
#include "capture/ShownTextCopy.h"

#include <algorithm>

#include "capture/DeviceTextDecoder.h"
#include "capture/LineBreaks.h"

namespace qv {

namespace {

// How many bytes are decoded between two checks of `cancelled`.
constexpr qint64 kReadBytes = 64 * 1024;

}  // namespace

ShownTextCopy::Part ShownTextCopy::what(const ConsoleStore& store, qint64 from, qint64 to)
{
    Part part;
    part.from = std::clamp<qint64>(from, 0, store.shownSize());
    // `to` is clamped to at least `from`, so an inverted or out-of-range request gives an empty
    // part.
    part.to = std::clamp<qint64>(to, part.from, store.shownSize());
    const qint64 line = store.lineAt(part.from);
    part.byteStart = store.index().lineByteStart(line);
    part.shownStart = store.lineShownStart(line);
    part.shown = store.snapshot();
    return part;
}

QString ShownTextCopy::read(const Part& part, const std::atomic<bool>& cancelled)
{
    const ConsoleStore::Snapshot& shown = part.shown;
    const qint64 blockBytes = std::max<qint64>(1, shown.blockBytes);
    QString out;
    out.reserve(part.to - part.from);
    qint64 outStart = part.shownStart;  // shown position of out's first character
    // A line starts after a whole line break: reading begins in text.
    LineBreaks breaks;
    DeviceTextDecoder decoder;
    for (qint64 at = part.byteStart; at < shown.end && outStart + out.size() < part.to;) {
        if (cancelled) return QString();
        const qint64 block = at / blockBytes;
        if (block >= shown.blocks.size()) break;
        const QByteArray& bytes = shown.blocks.at(block);
        // A piece ends at whichever comes first: the snapshot's end, its block's end, or
        // kReadBytes further on.
        qint64 end = std::min({shown.end, block * blockBytes + bytes.size(), at + kReadBytes});
        if (end <= at) break;
        const auto cut = std::upper_bound(shown.forcedEnds.begin(), shown.forcedEnds.end(), at);
        const bool forced = cut != shown.forcedEnds.end() && *cut <= end;
        if (forced) end = *cut;
        const QByteArrayView piece(bytes.constData() + (at - block * blockBytes), end - at);
        decoder.decodeLines(piece, at, breaks, out);
        // A forced end inside the piece cuts it there, and the decoder is finished so the bytes on
        // either side are decoded apart, as the console does.
        if (forced) decoder.finish(out);
        // What comes before the part is dropped as it goes (its line may be long).
        if (outStart < part.from) {
            // Example: the line starts at shown 100, `from` is 150, and the first piece yields 80
            // characters; 50 are dropped and outStart becomes 150.
            const qint64 drop = std::min<qint64>(out.size(), part.from - outStart);
            out.remove(0, qsizetype(drop));
            outStart += drop;
        }
        at = end;
    }
    // Cuts the surplus of the last piece: with outStart 150 and `to` 200, at most 50 characters
    // remain.
    out.truncate(qsizetype(std::max<qint64>(0, part.to - std::max(outStart, part.from))));
    return out;
}

}  // namespace qv
