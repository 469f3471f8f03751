#pragma once
// Our own reader of plain (text) black-and-white PBM pictures, "P1". Its pixels are the digits 0
// (white) and 1 (black), which need not be separated: "0110" is four pixels. Qt's reader reads
// them as numbers and refuses such a file. Missing pixels are white and reported. Sizes are in
// pixels.
#include "core/pictures/readeroutcome.h"

#include <QByteArray>

#include <optional>

// Reads the PBM file Data; nothing when it is no plain PBM (the other PNM kinds stay with Qt).
std::optional<ReaderOutcome> ReadPlainPbm(const QByteArray& data);
