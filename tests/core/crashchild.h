#pragma once

// Shared by the crash-safety test and the program it kills (crashchild.cpp).
namespace CrashChild {

// The first document that was written but never saved, as a kill between typing and saving
// would leave it: a bill, purchase or receipt without its entry, or a transfer without its
// twin. Documents being typed are held in memory until saved, so there must be none.
inline constexpr const char *DraftsSql =
    "SELECT Bl_SerNo FROM Fbills WHERE ((Bl_type IN (1, 3) OR (Bl_type = 57 AND BL_bill IS NULL)) "
    "AND Bl_rcrd IS NULL) OR (Bl_type = 30 AND Bl_dlvry IS NULL) ORDER BY Bl_SerNo LIMIT 1";

} // namespace CrashChild
