#pragma once

#include "platform/dao/dao.h"

#include <QString>

#include <cstdint>

// The statements that select titles for the main window's list and the
// export, the folder tree's query and the media-type list, by mode:
// "all", "platform" (a range iIdFrom..iIdTo, or the platform list when one is
// given), "platformtype" (the type iIdFrom within the platform list),
// "search" (the stored search), "treeview" and "mediatype". The platform list
// is the caller's text with its own parentheses, for example "(3)". Ids are
// taken as 32-bit numbers, as the folder keys are read.

// The statement of a mode; empty for a mode it does not know.
// With bOpen, rs becomes a read-only dynaset over it (the stored search with
// its values bound); when the engine refuses
// the statement (or there is none) rs keeps what it held. Leaves gSQL and
// gTitles alone.
QString GetTitleSql(const QString& sMode, bool bOpen, dao::RecordsetPtr& rs, int32_t iIdFrom, int32_t iIdTo,
                    const QString& sPlatformList);

// Stores the statement of a list mode ("all", "platform", "platformtype",
// "search") in gSQL, its values in gSQLParams, and opens gTitles over it.
// When the engine refuses the statement, gTitles becomes an empty set and
// gSQL its statement, so the list shows nothing rather than another folder's
// rows; the engine's text is returned (empty when the statement ran). Any
// other mode changes nothing.
QString OpenTitles(const QString& sMode, int32_t iIdFrom, int32_t iIdTo, const QString& sPlatformList);

// The part of selecting a folder by its node that does not touch the tree:
// the folder at iIndex with key sKey becomes the selected one, and the next
// list fill reloads it even when it is the one already listed. The main
// window selects the node, calls this and then fills the list.
void MarkFolderSelected(int32_t iIndex, const QString& sKey);
