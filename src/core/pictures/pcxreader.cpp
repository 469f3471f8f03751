#include "core/pictures/pcxreader.h"

std::optional<ReaderOutcome> ReadPcx(const QByteArray& data)
{
    Q_UNUSED(data);
    return std::nullopt;
}
