// The engine's file-handling options with their defaults.
#pragma once
#include <cstdint>

#include "format/Types.h"

namespace sorvel {

// The search attributes that select every item (files, directories, hidden, system, read-only, archive,
// symbolic links): the default of SearchAttr and what the engine's own lookups use.
constexpr uint16_t kSearchAllItems = 10431;

class TDZVOptions {
public:
    bool Recurse() const { return m_recurse; }
    void SetRecurse(bool v) { m_recurse = v; }
    TDZVStorePathMode StorePath() const { return m_storePath; }
    void SetStorePath(TDZVStorePathMode v) { m_storePath = v; }
    TDZVFileShareMode ShareMode() const { return m_shareMode; }
    void SetShareMode(TDZVFileShareMode v) { m_shareMode = v; }
    TDZVOverwriteMode OverwriteMode() const { return m_overwriteMode; }
    void SetOverwriteMode(TDZVOverwriteMode v) { m_overwriteMode = v; }
    bool CreateDirs() const { return m_createDirs; }
    void SetCreateDirs(bool v) { m_createDirs = v; }
    bool ReplaceReadOnly() const { return m_replaceReadOnly; }
    void SetReplaceReadOnly(bool v) { m_replaceReadOnly = v; }
    bool SetAttributes() const { return m_setAttributes; }
    void SetSetAttributes(bool v) { m_setAttributes = v; }
    uint16_t SearchAttr() const { return m_searchAttr; }
    void SetSearchAttr(uint16_t v) { m_searchAttr = v; }
    bool FlushBuffers() const { return m_flushBuffers; }
    void SetFlushBuffers(bool v) { m_flushBuffers = v; }
    bool OEMFileNames() const { return m_oEMFileNames; }
    void SetOEMFileNames(bool v) { m_oEMFileNames = v; }
    // Off (the default): a symbolic link is stored as a link. On: a link to a file is stored with the
    // file's content; links to directories, dangling and looping links stay links.
    bool FollowLinks() const { return m_followLinks; }
    void SetFollowLinks(bool v) { m_followLinks = v; }
    // Off (the default): extraction refuses a link whose text is an absolute path. On: such a link is made
    // as stored, wherever it points (unsafe for archives of unknown origin); links that climb out of the
    // target by "..", and writing through any link, stay refused.
    bool KeepAbsoluteLinks() const { return m_keepAbsoluteLinks; }
    void SetKeepAbsoluteLinks(bool v) { m_keepAbsoluteLinks = v; }

    // Copies every field.
    void Assign(const TDZVOptions& Source) { *this = Source; }

private:
    bool m_recurse = true;
    TDZVStorePathMode m_storePath = spRelativePath;
    TDZVFileShareMode m_shareMode = smShareDenyNone;
    TDZVOverwriteMode m_overwriteMode = omAlways;
    bool m_createDirs = true;
    bool m_replaceReadOnly = true;
    bool m_setAttributes = true;
    uint16_t m_searchAttr = kSearchAllItems;
    bool m_flushBuffers = true;
    bool m_oEMFileNames = true;
    bool m_followLinks = false;
    bool m_keepAbsoluteLinks = false;
};

}  // namespace sorvel
