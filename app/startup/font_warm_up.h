#pragma once
// FontWarmUp: has the faces of the first paint loaded on a worker thread while the main
// thread starts the skin library and makes the main window.
//
// The first use of a face in a process opens and reads its font file (under Wine: the
// WenQuanYi collections the Chinese faces map to, several milliseconds each); done at the
// moment the main thread first needs the face, that time lies on the way to the first
// paint. Realising the same faces on another core first leaves the main thread a loaded
// face to find. Nothing is drawn or kept: the fonts are selected into a memory DC, measured
// and freed. The destructor waits for the worker.

#include <windows.h>

#include <thread>
#include <vector>

namespace yunti {

class FontWarmUp final {
  public:
    explicit FontWarmUp(std::vector<LOGFONTW> fonts);
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

  private:
    std::thread worker_;
};

} // namespace yunti
