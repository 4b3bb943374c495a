#pragma once
// What a switch or a restore tells the player: a message for the skinned message box and
// its icon kind.

#include <string>
#include <vector>

namespace yunti {

// Message box icon kinds used by the outcomes.
inline constexpr int kIconError = 16;
inline constexpr int kIconExclamation = 48; // the warning icon
inline constexpr int kIconInformation = 64;

struct RankOperationOutcome {
    enum class Kind {
        ClientDirNotValid,
        PresentRankMissing,
        TargetRankMissing,
        Switched,
        Restored,
        RestoredPartly,   // some files were put back, others are reported (changed since,
                          // or their backup is damaged)
        NothingToRestore, // every file the tool changed holds its original already (or the
                          // client's files are the stock ones): nothing was written
        Cancelled,        // the player declined the stock reset: nothing was written, and
                          // nothing is to be shown
        SwitchFailed,     // nothing was changed (or everything was put back); message says why
        RestoreFailed,    // message says which step failed and whether anything changed
    };

    Kind kind;
    std::string message;
    int iconKind;

    // The fixed outcomes with their texts and icons; the partial outcome and the two
    // failure kinds carry their own message and are made with failure().
    static RankOperationOutcome of(Kind kind);
    static RankOperationOutcome failure(Kind kind, std::string message);

    // Adds what the player must be told besides (a folder set aside, a store rebuilt), each
    // on a paragraph of its own after the message.
    RankOperationOutcome& withNotices(const std::vector<std::string>& notices);

    bool succeeded() const {
        return kind == Kind::Switched || kind == Kind::Restored || kind == Kind::RestoredPartly ||
               kind == Kind::NothingToRestore;
    }
};

} // namespace yunti
