#include "colour/colorcorrection.h"

namespace
{
TColorCorrection MakeReset()
{
    TColorCorrection params;
    ResetColorCorrection(params);
    return params;
}
} // namespace

// Starts out as the identity, so nothing is altered before the dialog or the restore of the
// saved settings has set it.
TColorCorrection CurrentColorCorrection = MakeReset();

void ResetColorCorrection(TColorCorrection& params)
{
    for (auto& row : params.SatFactors)
        for (double& factor : row)
            factor = 1.0;
    for (TChannelCurve& curve : params.Curves)
        curve = TChannelCurve {};
}
