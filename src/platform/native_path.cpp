// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/native_path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

constexpr char16_t EscapeBase = 0xDC00;

// Whether the character at i stands for a byte that is no text: a low surrogate of the
// escape range that no high surrogate before it pairs with.
bool isEscapedByte(const QString &text, qsizetype i)
{
    // Only bytes from 0x80 up are ever escaped, as lower ones are valid alone. The look at the
    // character before matters: U+1F480 is stored as D83D DC80, and its second half lies in the
    // escape range.
    const char16_t c = text.at(i).unicode();
    return c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF
        && !(i > 0 && QChar::isHighSurrogate(text.at(i - 1).unicode()));
}

// The length of the valid UTF-8 sequence at the start of bytes (shortest form, no
// surrogate, at most U+10FFFF); 0 when there is none.
int validSequence(const unsigned char *bytes, qsizetype available)
{
    // At least one byte must be available.
    const unsigned char lead = bytes[0];
    int length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (available < length)
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((bytes[k] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (bytes[k] & 0x3F);
    }
    // The least value refuses longer spellings of a character: C0 AF would give 0x2F, a slash,
    // which is below 0x80. E2 82 AC gives 0x20AC and passes.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString pathFromNative(const QByteArray &bytes)
{
    QString path;
    path.reserve(bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    qsizetype textStart = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = validSequence(data + i, bytes.size() - i);
        if (length > 0) {
            i += length;
            continue;
        }
        path += QString::fromUtf8(bytes.constData() + textStart, i - textStart);
        path += QChar(char16_t(EscapeBase + data[i]));
        // Only one byte is passed over, so the next one may start a valid sequence. In 61 E9 62
        // the E9 lacks its two following bytes: it becomes U+DCE9, and the text around it stays
        // "a" and "b".
        textStart = ++i;
    }
    path += QString::fromUtf8(bytes.constData() + textStart, bytes.size() - textStart);
    return path;
}

QByteArray nativePath(const QString &path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype textStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isEscapedByte(path, i))
            continue;
        bytes += QStringView(path).mid(textStart, i - textStart).toUtf8();
        // U+DCE9 less 0xDC00 gives back the byte E9.
        bytes += char(path.at(i).unicode() - EscapeBase);
        textStart = i + 1;
    }
    bytes += QStringView(path).mid(textStart).toUtf8();
    return bytes;
}

QString shownText(const QString &text)
{
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (isEscapedByte(text, i))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

QString canonicalPath(const QString &path)
{
    // Given a null buffer, realpath allocates the result, which is freed below once its bytes are
    // copied.
    char *resolved = ::realpath(nativePath(path).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString canonical = pathFromNative(QByteArray(resolved));
    ::free(resolved);
    return canonical;
}

QString absoluteFolderOf(const QString &path)
{
    // "/a" gives "/" and "/x/a" gives "/x", with no look at the disk. With "/x" as the current
    // folder, "s/a" gives "/x/s" and "a" gives "/x".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash == 0)
        return QStringLiteral("/");
    if (slash > 0 && path.startsWith(QLatin1Char('/')))
        return path.left(slash);
    // A relative path is taken from the current folder, which may have a name of any
    // bytes too.
    std::vector<char> buffer(PATH_MAX);
    while (!::getcwd(buffer.data(), buffer.size())) {
        // When the current folder cannot be told, the answer stays relative.
        if (errno != ERANGE)
            return slash < 0 ? QStringLiteral(".") : path.left(slash);
        buffer.resize(buffer.size() * 2);
    }
    const QString current = pathFromNative(QByteArray(buffer.data()));
    return slash < 0 ? current : current + QLatin1Char('/') + path.left(slash);
}
