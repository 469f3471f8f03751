#include "core/pictures/tgareader.h"

std::optional<ReaderOutcome> ReadTga(const QByteArray& data)
{
    Q_UNUSED(data);
    return std::nullopt;
}
