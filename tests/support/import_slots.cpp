#include "support/import_slots.h"

#include <cstring>
#include <functional>

namespace testing_support {

namespace {

// Calls `visit` with the name ("#<ordinal>" for an import by ordinal) and the slot of every
// function the program's own image imports from `dll`.
void forEachImport(const char* dll,
                   const std::function<void(const std::string&, ULONG_PTR*)>& visit) {
    auto* base = reinterpret_cast<std::uint8_t*>(::GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return;
    for (auto* descriptor =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), dll) != 0)
            continue;
        // The names stay in the lookup table; the slots (FirstThunk) hold the addresses.
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
            base + (descriptor->OriginalFirstThunk ? descriptor->OriginalFirstThunk
                                                   : descriptor->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            std::string name;
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                name = '#';
                name += std::to_string(IMAGE_ORDINAL(names->u1.Ordinal));
            } else {
                const auto* byName =
                    reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                name = reinterpret_cast<const char*>(byName->Name);
            }
            visit(name, reinterpret_cast<ULONG_PTR*>(&slots->u1.Function));
        }
    }
}

// Writes one slot of the import address table, which the loader leaves read-only.
void writeSlot(ULONG_PTR* slot, ULONG_PTR value) {
    DWORD old = 0;
    ::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
    *slot = value;
    ::VirtualProtect(slot, sizeof *slot, old, &old);
}

} // namespace

ImportPatch::ImportPatch(const char* dll, const char* function, const void* replacement) {
    forEachImport(dll, [&](const std::string& name, ULONG_PTR* slot) {
        if (!slot_ && name == function)
            slot_ = slot;
    });
    if (!slot_)
        return;
    original_ = *slot_;
    writeSlot(slot_, reinterpret_cast<ULONG_PTR>(replacement));
}

ImportPatch::~ImportPatch() {
    if (slot_)
        writeSlot(slot_, original_);
}

// One import's counter: `inc dword [count]; jmp [target]`, addressed absolutely in the
// 32-bit build and relative to the next instruction in the 64-bit one (the same bytes).
struct ImportCallCounter::Thunk {
    std::uint8_t code[16];
    std::uint32_t count;
    ULONG_PTR target;
};

void ImportCallCounter::ThunkMemory::operator()(Thunk* thunks) const {
    ::VirtualFree(thunks, 0, MEM_RELEASE);
}

namespace {

void putOperand(std::uint8_t* at, const void* operand, const std::uint8_t* nextInstruction) {
#if defined(_WIN64)
    const auto value =
        static_cast<std::int32_t>(reinterpret_cast<const std::uint8_t*>(operand) - nextInstruction);
#else
    (void)nextInstruction;
    const auto value = static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(operand));
#endif
    std::memcpy(at, &value, 4);
}

} // namespace

ImportCallCounter::ImportCallCounter(const char* dll) {
    forEachImport(dll, [&](const std::string& name, ULONG_PTR* slot) {
        counted_.push_back({name, slot, *slot, nullptr});
    });
    if (counted_.empty())
        return;
    thunks_.reset(
        static_cast<Thunk*>(::VirtualAlloc(nullptr, counted_.size() * sizeof(Thunk),
                                           MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE)));
    if (!thunks_) {
        counted_.clear();
        return;
    }
    for (std::size_t i = 0; i < counted_.size(); ++i) {
        Thunk& thunk = thunks_.get()[i];
        thunk = Thunk{};
        thunk.target = counted_[i].original;
        std::uint8_t* code = thunk.code;
        code[0] = 0xFF; // inc dword [count]
        code[1] = 0x05;
        putOperand(code + 2, &thunk.count, code + 6);
        code[6] = 0xFF; // jmp [target]
        code[7] = 0x25;
        putOperand(code + 8, &thunk.target, code + 12);
        counted_[i].thunk = &thunk;
    }
    ::FlushInstructionCache(::GetCurrentProcess(), thunks_.get(), counted_.size() * sizeof(Thunk));
    for (const Counted& c : counted_)
        writeSlot(c.slot, reinterpret_cast<ULONG_PTR>(c.thunk->code));
}

ImportCallCounter::~ImportCallCounter() {
    for (const Counted& c : counted_)
        writeSlot(c.slot, c.original);
}

std::map<std::string, int> ImportCallCounter::calls() const {
    std::map<std::string, int> calls;
    for (const Counted& c : counted_)
        if (c.thunk->count != 0)
            calls[c.name] += static_cast<int>(c.thunk->count);
    return calls;
}

} // namespace testing_support
