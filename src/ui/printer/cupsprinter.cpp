#include "ui/printer/cupsprinter.h"

#include <cups/cups.h>

int CupsDefaultResolution(const QString& printerName)
{
    const QByteArray name = printerName.toUtf8();
    cups_dest_t* dest
        = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.isEmpty() ? nullptr : name.constData(), nullptr);
    if (!dest)
        return 0;
    int dpi = 0;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        ipp_attribute_t* attr
            = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
        if (attr && ippGetValueTag(attr) == IPP_TAG_RESOLUTION) {
            ipp_res_t units = IPP_RES_PER_INCH;
            int yres = 0;
            int xres = ippGetResolution(attr, 0, &yres, &units);
            // Drivers name either unit; the device works in whole dots per inch.
            dpi = units == IPP_RES_PER_CM ? static_cast<int>(xres * 2.54 + 0.5) : xres;
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return dpi > 0 ? dpi : 0;
}
