#pragma once
// The rules of reading a picture's colour profile, shared by the fuzz target and the seed replay
// test: a profile is refused with a reason or admitted with a conversion that keeps the
// picture's shape, as a picture's and as a printer's. Returns an empty string when the rules
// hold, otherwise what broke.
#include "core/colourspace/iccprofiles.h"

#include <string>

namespace fuzzcheck
{

inline std::string CheckProfileBytes(const QByteArray& bytes)
{
    for (ColourModel model : { ColourModel::Rgb, ColourModel::Gray }) {
        const ProfileCheck check = CheckProfile(bytes, ProfileUse::Picture, model);
        if (check.profile.IsNull()) {
            if (check.reason.isEmpty())
                return "refused without a reason";
            continue;
        }
        QImage picture(7, 3, QImage::Format_BGR888);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 40, y * 120, 255 - x * 30));
        ConvertToSrgb(picture, check.profile);
        if (picture.size() != QSize(7, 3) || picture.format() != QImage::Format_BGR888)
            return "the conversion changed the picture's shape";
        if (!check.profile.IsSrgb() && model == ColourModel::Rgb
            && !TransformBetween(check.profile, {}, ColourIntent::RelativeColorimetric, true))
            return "admitted without a conversion";
    }
    const ProfileCheck printer = CheckProfile(bytes, ProfileUse::Printer);
    if (printer.profile.IsNull() && printer.reason.isEmpty())
        return "printer profile refused without a reason";
    return {};
}

} // namespace fuzzcheck
