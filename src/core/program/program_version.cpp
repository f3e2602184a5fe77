#include "core/program/program_version.h"

#include "morvanex_version.h"

QString programVersion()
{
    return QStringLiteral(MORVANEX_VERSION);
}
