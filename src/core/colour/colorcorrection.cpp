#include "core/colour/colorcorrection.h"

namespace
{
ColorCorrection MakeReset()
{
    ColorCorrection params;
    ResetColorCorrection(params);
    return params;
}
} // namespace

// Starts out as the identity, so nothing is altered before the dialog or the restore of the
// saved settings has set it.
ColorCorrection CurrentColorCorrection = MakeReset();

void ResetColorCorrection(ColorCorrection& params)
{
    for (auto& row : params.SatFactors)
        for (double& factor : row)
            factor = 1.0;
    for (ChannelCurve& curve : params.Curves)
        curve = ChannelCurve {};
}
