#pragma once
// The calls the code under test makes to the system, seen through the test program's own
// import address table: the program calls every imported function through a slot that the
// loader filled in, so a test can point a slot at a function of its own for a while (to
// record the arguments, or to count the calls) and then put the loader's value back. Only
// calls made by this program's image are seen, not those a system DLL makes itself.

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// While it lives, the program's import of dll!function points at `replacement`; the loader's
// value again afterwards. Not installed when the program does not import the function.
class ImportPatch {
  public:
    ImportPatch(const char* dll, const char* function, const void* replacement);
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool installed() const { return slot_ != nullptr; }
    // The function the slot held, for the replacement to call on: original<decltype(&F)>().
    template <typename Function> Function original() const {
        return reinterpret_cast<Function>(original_);
    }

  private:
    ULONG_PTR* slot_ = nullptr;
    ULONG_PTR original_ = 0;
};

// While it lives, every call the program makes to a function it imports from `dll` is
// counted, by the function's name, and then made as usual (whatever its parameters or
// calling convention: a few instructions per import count it and jump on).
class ImportCallCounter {
  public:
    explicit ImportCallCounter(const char* dll);
    ~ImportCallCounter();
    ImportCallCounter(const ImportCallCounter&) = delete;
    ImportCallCounter& operator=(const ImportCallCounter&) = delete;

    // How many of the DLL's imports are counted; 0 when the program imports nothing of it.
    std::size_t imports() const { return counted_.size(); }
    // The functions called so far, each with its number of calls.
    std::map<std::string, int> calls() const;

  private:
    struct Thunk;
    struct Counted {
        std::string name;
        ULONG_PTR* slot;
        ULONG_PTR original;
        Thunk* thunk;
    };
    struct ThunkMemory {
        void operator()(Thunk* thunks) const;
    };
    std::vector<Counted> counted_;
    std::unique_ptr<Thunk, ThunkMemory> thunks_;
};

} // namespace testing_support
