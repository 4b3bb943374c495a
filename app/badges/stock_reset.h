#pragma once
// The stock reset: "还原" for a client the tool has no record of (never switched, switched
// by another program, or its store lost), made lossless and asked for.
//
//   1. The client's files under rez\UI are compared with the stock archive's entries. When
//      none differs, nothing is written and the archive is neither dropped nor run.
//   2. Otherwise the player is asked first (ConfirmStockReset), told how many files the
//      program's stock badges will replace and that the present ones are kept and come back
//      with a later "还原". A no changes nothing.
//   3. The archive is dropped at C:\WINDOWS\class.rar (when nothing of that name is there)
//      and unpacked: by the registered archiver, with the classic command line, into a
//      staging folder inside the client's store instead of over the game folder; with no
//      archiver registered, by our own reader from the dropped file.
//   4. Every file of the client that the unpacked files would change is kept in the store
//      first (as the client's original), then the unpacked files go in as one journaled,
//      all-or-nothing step together with the store's record of them. A later "还原" puts
//      the player's own files back from the store like any switch.
// Files the archive adds where the client had none are added and not recorded: a restore
// leaves them.

#include "app/badges/rank_operation_outcome.h"
#include "app/badges/replacement/file_replacement.h"

#include <functional>
#include <string>

namespace yunti {

class StoreSession;

// Asked before the stock reset changes anything, with the question to show the player
// (UTF-8); true: go ahead.
using ConfirmStockReset = std::function<bool(const std::string& question)>;

// The stock reset of `clientDir` through its opened store (see above).
RankOperationOutcome resetToStock(const std::wstring& clientDir, StoreSession& session,
                                  const ConfirmStockReset& confirm,
                                  const ReplacementStepHook& stepHook);

} // namespace yunti
