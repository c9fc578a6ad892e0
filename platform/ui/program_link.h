#pragma once
// Messages between the programs of one user: a program's window listens under its window class
// name on a Unix-domain socket in the user's runtime directory ($XDG_RUNTIME_DIR/orvane, or a
// private directory under /tmp when that is unset), and another program posts a window message
// to it by class name. Each connection's sender is checked to be the same user (SO_PEERCRED);
// anything else, and anything malformed, is dropped. "A window of that class exists" means that
// something listens there; that stands for finding another program's window class and window,
// and messages from outside (9197 among them) are taken only from the same user, so
// no other account can drive the program.
//
// A message on the socket is one packet of at most 64 bytes: "OVWM", a u8 version (1), a u8 name
// length n (0..32), u16 message number, u16 wParam, i32 lParam, then n bytes of the registered
// message's name when the number is one of RegisterWindowMessage's (the receiver maps the name to
// its own number). Little-endian.

#include "platform/ui/forward.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class cProgramLinkPeer;

class cProgramLink {
public:
    // Listens as theClassName for theWindow: every message that arrives is posted to it. Null when
    // a live program already listens under that name; a socket left behind by a program that
    // ended is replaced. Throws cError when the directory or socket cannot be made.
    static std::unique_ptr<cProgramLink> Listen(std::string_view theClassName, cView& theWindow);
    ~cProgramLink();
    cProgramLink(const cProgramLink&) = delete;
    cProgramLink& operator=(const cProgramLink&) = delete;

    // Whether a program listens under theClassName now.
    static bool Exists(std::string_view theClassName);
    // Posts a message to the window listening under theClassName; false when there is none or
    // the message could not be handed over.
    static bool Post(std::string_view theClassName, uint16_t theMessage, uint16_t theWParam, int32_t theLParam);

    // The socket's path for a class name (letters, digits, "-" and "_" kept, others as "_").
    static std::filesystem::path GetSocketPath(std::string_view theClassName);
    const std::filesystem::path& GetPath() const { return myPath; }
    // Messages dropped so far because the sender was another user or the packet was malformed.
    uint32_t GetRejectedCount() const;

    // One message as it travels: a registered message carries its name (at most 32 bytes), any
    // other none.
    struct Packet {
        uint16_t myMessage = 0;
        uint16_t myWParam = 0;
        int32_t myLParam = 0;
        std::string myName;
    };
    static std::vector<uint8_t> Encode(const Packet& thePacket);
    // Nothing when the bytes are not one whole packet of the form above.
    static std::optional<Packet> Decode(const uint8_t* theBytes, size_t theSize);

private:
    cProgramLink() = default;
    std::unique_ptr<cProgramLinkPeer> myPeer;
    std::filesystem::path myPath;
};
