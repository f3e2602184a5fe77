#include "core/page/view_options.h"

std::optional<Base> baseFromText(const QString &text)
{
    if (text == QLatin1String("Hex"))
        return Base::Hex;
    if (text == QLatin1String("Decimal"))
        return Base::Decimal;
    if (text == QLatin1String("Octal"))
        return Base::Octal;
    if (text == QLatin1String("Binary"))
        return Base::Binary;
    return std::nullopt;
}

QString baseText(Base base)
{
    switch (base) {
    case Base::Hex: return QStringLiteral("Hex");
    case Base::Decimal: return QStringLiteral("Decimal");
    case Base::Octal: return QStringLiteral("Octal");
    case Base::Binary: return QStringLiteral("Binary");
    }
    return QString();
}

std::optional<Base> chosenBase(int index, const QString &shownText)
{
    if (index < 0)
        return baseFromText(shownText);
    if (index <= int(Base::Binary))
        return Base(index);
    return std::nullopt;
}

std::optional<OffsetRadix> radixFromText(const QString &text)
{
    if (text == QLatin1String("16"))
        return OffsetRadix::Hex;
    if (text == QLatin1String("10"))
        return OffsetRadix::Decimal;
    return std::nullopt;
}

QString radixText(OffsetRadix radix)
{
    return radix == OffsetRadix::Hex ? QStringLiteral("16") : QStringLiteral("10");
}

int cellWidth(Base base)
{
    switch (base) {
    case Base::Hex: return 3;
    case Base::Decimal: return 4;
    case Base::Octal: return 4;
    case Base::Binary: return 9;
    }
    return 3;
}
