#include "core/pictures/sgireader.h"

std::optional<ReaderOutcome> ReadSgi(const QByteArray& data)
{
    Q_UNUSED(data);
    return std::nullopt;
}
