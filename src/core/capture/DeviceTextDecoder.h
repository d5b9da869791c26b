#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qv {

class LineBreaks;

// Turns the device's bytes into the text the console shows, without losing any:
// each valid UTF-8 sequence shows as its character, every other byte as its
// Windows-1252 character (what a Windows single-byte code page shows for it).
// The five bytes Windows-1252 leaves undefined are the C1 controls they are.
// Control characters other than tab, LF and CR are shown as visible pictures
// (NUL as U+2400, ESC as U+241B, ...), so that nothing the device sent is
// invisible and no NUL reaches a reader that stops at one.
//
// A sequence cut between two reads is kept until the next read completes it;
// finish() shows what is left of it byte by byte (at a disconnect).
class DeviceTextDecoder {
public:
    // Appends the shown text of `bytes` to `out`.
    void decode(QByteArrayView bytes, QString& out);
    QString decode(QByteArrayView bytes)
    {
        QString out;
        decode(bytes, out);
        return out;
    }
    // Appends what is pending of a cut sequence, each byte as its own character.
    void finish(QString& out);
    // Decodes `bytes`, which stand at `at` in the capture, as shown text: every line
    // end `breaks` finds becomes one '\n' (the break's bytes are not shown).
    void decodeLines(QByteArrayView bytes, qint64 at, LineBreaks& breaks, QString& out);
    void reset() { m_pendingSize = 0; }
    bool hasPending() const { return m_pendingSize > 0; }

    // The shown text of `bytes` as a whole (a cut sequence at the end shows byte by byte).
    static QString decodeWhole(QByteArrayView bytes);
    // The same into `out` (emptied first, its room kept), for callers that reuse one string.
    static void decodeWholeInto(QByteArrayView bytes, QString& out);
    // The same appended to `out`.
    static void appendWhole(QByteArrayView bytes, QString& out);
    // How many UTF-16 units the shown text of `bytes` has, without making it; returns
    // the bytes consumed (a cut sequence at the end stays unconsumed unless `atEnd`).
    static qsizetype countUnits(QByteArrayView bytes, bool atEnd, qint64& units);
    // How many bytes at the end of `bytes` begin a sequence the next bytes may complete.
    static qsizetype cutTail(QByteArrayView bytes);
    // How many bytes from the start show as themselves (printable ASCII, tab, LF, CR).
    static qsizetype plainRunLength(const unsigned char* bytes, qsizetype size);

    // The character a byte that is not part of a valid sequence shows as.
    static char16_t singleByteCharacter(unsigned char byte);
    // The visible form of a character: a picture for a control, else itself.
    static char16_t visible(char16_t c);

private:
    static qsizetype decodeRun(const unsigned char* bytes, qsizetype size, bool atEnd,
                               QString& out);

    unsigned char m_pending[4] = {};
    int m_pendingSize = 0;
};

}  // namespace qv
