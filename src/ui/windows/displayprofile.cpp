/*
 * Reads the ICC profile that an X11 desktop publishes on the root window of the first screen. Each
 * step that finds nothing, from the connection to the property itself, returns an empty profile,
 * so callers need no error handling. Bytes that were found still have to pass CheckProfile.
 */
#include "ui/windows/displayprofile.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

ColourProfile DisplayProfile()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.data)
        return {};
    static const char kName[] = "_ICC_PROFILE";
    // The 1 asks for the atom only if it exists already. Looking for a profile therefore creates
    // no name on the server, and the answer is XCB_ATOM_NONE when no program has ever used it.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(kName)), kName), nullptr);
    if (!atom)
        return {};
    const xcb_atom_t name = atom->atom;
    std::free(atom);
    if (name == XCB_ATOM_NONE)
        return {};
    // Read at most the largest profile used, in 32-bit units.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, screens.data->root, name, XCB_GET_PROPERTY_TYPE_ANY, 0,
            uint32_t(kMaxProfileBytes / 4 + 1)),
        nullptr);
    if (!reply)
        return {};
    const int length = xcb_get_property_value_length(reply);
    // Copies the bytes, because the value lies inside the reply that is freed next. A property
    // that is not set gives length 0 and so an empty array.
    const QByteArray icc(static_cast<const char*>(xcb_get_property_value(reply)),
        length > 0 ? qsizetype(length) : 0);
    std::free(reply);
    if (icc.isEmpty())
        return {};
    // A display profile that cannot be used leaves the proof on an sRGB screen.
    return CheckProfile(icc, ProfileUse::Printer).profile;
}
