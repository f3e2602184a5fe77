// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/i18n/catalogue.h"

#include <QFile>

namespace {

// Undoes the quoting of one cell: "text" with \r, \" and \\ inside.
bool unquote(const QByteArray &cell, QString *text)
{
    // The size test matters for a cell that is a single quote character: it both starts and ends
    // with a quote, yet has no closing one.
    if (cell.size() < 2 || !cell.startsWith('"') || !cell.endsWith('"'))
        return false;
    // Bytes are gathered first and decoded as UTF-8 once at the end, so a character of several
    // bytes is not split.
    QByteArray out;
    for (qsizetype i = 1; i < cell.size() - 1; ++i) {
        const char c = cell[i];
        if (c == '"')
            return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        // Steps onto the escaped character. The limit is the closing quote, so a cell whose last
        // backslash stands right before that quote is refused rather than taking the quote as its
        // text.
        if (++i >= cell.size() - 1)
            return false;
        switch (cell[i]) {
        case 'r': out += '\r'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        default: return false;
        }
    }
    *text = QString::fromUtf8(out);
    return true;
}

} // namespace

const std::array<Language, 16> &languages()
{
    static const std::array<Language, 16> table{{
        {"Alb", "Alban1", "sq"},
        {"Chi", "Chinese1", "zh_CN"},
        {"Dar", "Dardan1", "sq"},
        {"Dut", "nederland", "nl"},
        {"Eng", "English1", "en"},
        {"Fra", "Francais1", "fr"},
        {"Ger", "German1", "de"},
        {"Hin", "Hindi1", "hi"},
        {"Ita", "Italiano1", "it"},
        {"Kor", "Korean1", "ko"},
        {"Pol", "Polish1", "pl"},
        {"Por", "Portuguese1", "pt_BR"},
        {"Rus", "Russian1", "ru"},
        {"Spa", "Spanish1", "es"},
        {"Tha", "hai1", "th"},
        {"Tur", "rke1", "tr"},
    }};
    return table;
}

// The comparison is exact in length and case: "Eng" gives 4, while "eng" and "En" give -1.
int languageIndex(const QByteArray &code)
{
    const auto &table = languages();
    for (size_t i = 0; i < table.size(); ++i) {
        if (code == table[i].code)
            return int(i);
    }
    return -1;
}

const Catalogue &Catalogue::builtIn()
{
    // The lambda runs at the first call and the result lives until the program ends, so pointers
    // to this catalogue stay valid. Either fault ends the program through qFatal, so callers do
    // not get an empty table from here.
    static const Catalogue catalogue = [] {
        QFile file(QStringLiteral(":/i18n/catalogue.tsv"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the interface texts are missing from the program");
        QString error;
        Catalogue parsed = parse(file.readAll(), &error);
        if (!error.isEmpty())
            qFatal("the interface texts are damaged: %s", qPrintable(error));
        return parsed;
    }();
    return catalogue;
}

Catalogue Catalogue::parse(const QByteArray &data, QString *error)
{
    Catalogue result;
    // Answers a fresh catalogue, so codes and rows read before the fault are dropped and no
    // half-filled table gets out.
    auto fail = [&](int line, const QString &why) {
        *error = QStringLiteral("line %1: %2").arg(line).arg(why);
        return Catalogue();
    };
    // An empty error is the sign of success, which builtIn() relies on, so a message left from an
    // earlier call must go.
    error->clear();
    const QList<QByteArray> lines = data.split('\n');
    bool headerSeen = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = int(i) + 1;
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        // A "#" without the space after it does not make a comment; such a line is read as the
        // header or a row.
        if (line.isEmpty() || line.startsWith("# "))
            continue;
        const QList<QByteArray> cells = line.split('\t');
        if (!headerSeen) {
            // Three cells is the least: row, target and one language.
            if (cells.size() < 3 || cells[0] != "row" || cells[1] != "target")
                return fail(lineNumber, QStringLiteral("the header must name row, target and the languages"));
            for (qsizetype c = 2; c < cells.size(); ++c)
                result.m_codes << QString::fromLatin1(cells[c]);
            headerSeen = true;
            continue;
        }
        // Every row must have one text per language. column() and text() index texts by the
        // position of the code without a further check and depend on this. A header with 16 codes
        // asks for 18 cells.
        if (cells.size() != result.m_codes.size() + 2)
            return fail(lineNumber, QStringLiteral("%1 cells instead of %2")
                                        .arg(cells.size()).arg(result.m_codes.size() + 2));
        CatalogueRow row;
        bool ok = false;
        row.number = cells[0].toInt(&ok);
        if (!ok)
            return fail(lineNumber, QStringLiteral("the row number is not a number"));
        row.target = QString::fromLatin1(cells[1]);
        for (qsizetype c = 2; c < cells.size(); ++c) {
            QString text;
            if (!unquote(cells[c], &text))
                return fail(lineNumber, QStringLiteral("the text of %1 is not a quoted text")
                                            .arg(result.m_codes[c - 2]));
            row.texts << text;
        }
        result.m_rows << row;
    }
    if (!headerSeen)
        return fail(int(lines.size()), QStringLiteral("no header"));
    return result;
}

QList<std::pair<QString, QString>> Catalogue::column(const QString &code) const
{
    QList<std::pair<QString, QString>> texts;
    const qsizetype c = m_codes.indexOf(code);
    if (c < 0)
        return texts;
    for (const CatalogueRow &row : m_rows)
        texts.append({row.target, row.texts[c]});
    return texts;
}

QString Catalogue::text(int number, const QString &code) const
{
    const qsizetype c = m_codes.indexOf(code);
    if (c < 0)
        return QString();
    // Row numbers are not checked for duplicates while parsing; the first row with the number
    // answers.
    for (const CatalogueRow &row : m_rows) {
        if (row.number == number)
            return row.texts[c];
    }
    return QString();
}
