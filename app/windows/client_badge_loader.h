#pragma once
// ClientBadgeLoader: decodes a client's 103 badges on a thread of its own while a picker is
// open, so that the picker paints at once with the program's own pictures and takes the
// client's in as they come.
//
// The thread reads, decodes and scales ranks 1 to 103 in turn and leaves each result in a
// queue; when the queue was empty it posts kDecodedMessage to the picker's window. The
// picker's thread takes the queue with takeDecoded(), which makes the GDI+ pictures (GDI+
// objects are made and used on the user-interface thread only).

#include "app/badges/pictures/client_badges.h"
#include "app/windows/picture_box.h"

#include <windows.h>

#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace yunti {

class ClientBadgeLoader final {
  public:
    // Posted to the window given to the constructor; wParam and lParam are 0.
    static constexpr UINT kDecodedMessage = WM_APP + 0x2C1;

    // Starts decoding ranks 1..sizes.size() of `badges` for `window`, rank r at sizes[r - 1]
    // pixels square: the size of its box on the screen.
    ClientBadgeLoader(ClientBadges badges, HWND window, std::vector<int> sizes);
    // Stops the thread after the badge it is on and waits for it.
    ~ClientBadgeLoader();
    ClientBadgeLoader(const ClientBadgeLoader&) = delete;
    ClientBadgeLoader& operator=(const ClientBadgeLoader&) = delete;

    // The ranks decoded since the last call, each with its picture, or with nothing when the
    // client has no usable badge for it. On the window's thread only.
    std::vector<std::pair<int, std::optional<Picture>>> takeDecoded();

    // True once every rank has been decoded and taken.
    bool finished() const { return taken_ == rankCount_; }

  private:
    void run(std::stop_token stop, ClientBadges badges, HWND window, std::vector<int> sizes);

    const int rankCount_;
    int taken_ = 0;
    std::mutex mutex_;
    std::vector<std::pair<int, std::optional<RgbaImage>>> decoded_; // guarded by mutex_
    std::jthread thread_;                                           // started by the constructor
};

// A GDI+ picture of `image` (32 bits a pixel with alpha); null when GDI+ cannot make it.
Picture pictureOf(const RgbaImage& image);

} // namespace yunti
