#pragma once
// The archive component: a multi-member file of plain or zlib-compressed members, a directory of
// fixed entries behind them and a trailer with a CRC-32 of everything before it.
// Paths given to and returned by the component are UTF-8; entry names are stored in code page 1251.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/EZLBError.h"
#include "archive/TComponent.h"
#include "archive/ZLBTypes.h"

namespace ordelin::platform {
class File;
}

class TZLBCompressor;

class TZLBArchive : public TComponent {
public:
    using TReplaceFileEvent = std::function<void(const std::string& Filename, bool& Replace)>;
    using TFileExtractedEvent = std::function<void(const std::string& Filename)>;
    using TNotifyEvent = std::function<void(TZLBArchive& Sender)>;
    using TErrorLogEvent = std::function<void(const std::string& Msg)>;
    using TProgressEvent = std::function<void(const std::string& Msg, int Percentage)>;

    explicit TZLBArchive(TComponent* AOwner = nullptr);
    ~TZLBArchive() override;

    bool OpenArchive(const std::string& ArchiveFile);
    void CloseArchive();
    void CreateArchive(const std::string& ArchiveFile);
    void ExtractArchive(const std::string& Folder);
    // Writes member Index, and nothing else, to the file Target (created or emptied), whatever the
    // member's stored name. For a caller that wants one member at a place of its choosing.
    void ExtractFile(int Index, const std::string& Target);
    // As ExtractFile, into a file the caller has open (at its position), writing at most MaxBytes of the
    // member (all of it when negative); returns the bytes written. The caller's own handle is written, so
    // nothing standing at a name can be followed. With CheckCRC on, the rest is still inflated and checked.
    std::int64_t ExtractFileTo(int Index, ordelin::platform::File& Target, std::int64_t MaxBytes = -1);
    void AddFile(const std::string& SourceFile);
    void ReplaceFile(const std::string& SourceFile, int Index);
    // As AddFile and ReplaceFile, reading the member's bytes from Source, open, from its start; SourceName
    // names the member as AddFile's SourceFile would. Whatever may stand at that name meanwhile is never read.
    void AddFileFrom(ordelin::platform::File& Source, const std::string& SourceName);
    void ReplaceFileFrom(ordelin::platform::File& Source, int Index);

    int GetFileCount();
    void GetFileEntry(int Index, TZLBFileEntry& Entry);
    void SetFileEntry(int Index, const TZLBFileEntry& Entry);
    int FindFile(const std::string& SearchName);

    // CRC-32 of the stream's contents without its last Tail bytes; the position is kept.
    std::uint32_t StreamCRC(ordelin::platform::File& Stream, std::int64_t Tail);
    // Raises OnProgress for the running operation; Sender is the compressing stream, if any.
    void DoProgress(const TZLBCompressor* Sender);
    // Creates an empty, uniquely named file with the prefix "ZLB" next to the archive (next to the file
    // its links lead to), so that it can take the archive's place in one rename; returns its path.
    virtual void MakeTempFileName(std::string& Name);
    // Appends the registry and the trailer to Stream, which stands at its end.
    void WriteRegistry(ordelin::platform::File& Stream);
    // Appends to List every file below Folder (subfolders first with RecursePaths; folders with SavePaths).
    virtual void BuildFileList(const std::string& Folder, std::vector<std::string>& List);

    TFileCompressionLevel CompressionLevel() const { return FCompressionLevel; }
    void SetCompressionLevel(TFileCompressionLevel v) { FCompressionLevel = v; }
    bool ExtractWithPath() const { return FExtractWithPath; }
    void SetExtractWithPath(bool v) { FExtractWithPath = v; }
    bool CheckCRC() const { return FCheckCRC; }
    void SetCheckCRC(bool v) { FCheckCRC = v; }
    bool SavePaths() const { return FSavePaths; }
    void SetSavePaths(bool v) { FSavePaths = v; }
    bool RecursePaths() const { return FRecursePaths; }
    void SetRecursePaths(bool v) { FRecursePaths = v; }
    // Off by default. When on, AddFile and ReplaceFile compress a source of at most FastDeflateLimit
    // bytes whole in memory with a faster deflate, where the build has one (libdeflate): a standard
    // zlib stream as ever, but other bytes than zlib's. Its progress reports, one per full block as
    // always, come after the whole source has been taken in.
    bool FastDeflate() const { return FFastDeflate; }
    void SetFastDeflate(bool v) { FFastDeflate = v; }
    static constexpr std::int64_t FastDeflateLimit = 4 << 20;

    // Read-only views of the state, for callers that report on an archive.
    const std::string& ArchiveName() const { return FArchiveName; }
    bool IsNewArchive() const { return FNewArchive; }
    const TZLBArchiveInfo& ArchiveInfo() const { return FInfo; }

    // Events: raised synchronously, and only when assigned.
    TReplaceFileEvent OnReplaceFile;
    TFileExtractedEvent OnFileExtracted;
    TFileExtractedEvent OnStreamExtracted;  // never raised
    TNotifyEvent OnArchiveOpened;
    TErrorLogEvent OnErrorLogged;  // never raised
    TProgressEvent OnProgress;
    // When assigned, a rewrite of an existing archive asks it about the file its new file displaced (at
    // the path given): false means another program put that file there, so it is put back (or kept
    // through OnKeepDisplaced) and the rewrite fails with ChangedOutside. See platform/CheckedReplace.h.
    std::function<bool(const std::string& Displaced)> OnCheckDisplaced;
    std::function<std::string(const std::string& Displaced)> OnKeepDisplaced;
    // Where the last rewrite kept a displaced file that was not the one expected: after ChangedOutside, or
    // after a rewrite that succeeded but could not put that file back (it is kept instead); empty when
    // there was none or it was put back in its place.
    const std::string& DisplacedKeptAs() const { return FDisplacedKeptAs; }

private:
    ordelin::platform::File OpenArchiveForReading();
    // A new temporary file from MakeTempFileName, open for reading and writing with no sharing.
    ordelin::platform::File OpenTempFile(std::string& Name);
    void CheckTrailerUnchanged(ordelin::platform::File& Archive);
    bool MemberIsSound(const TZLBFileEntry& Entry) const;
    // Runs Work on the archive opened for reading; whatever happens, the file is closed and the progress
    // ends idle.
    void ReadForExtraction(const std::function<void(ordelin::platform::File&)>& Work);
    void ExtractMember(ordelin::platform::File& Archive, int Index, const std::string& Folder);
    // Inflates or copies the checked entry e (member Index) into target; OnFileExtracted gets reportedName.
    void WriteMember(ordelin::platform::File& Archive, int Index, const TZLBFileEntry& e, const std::string& target,
                     const std::string& reportedName);
    // Inflates or copies the checked entry e into Out, writing at most MaxBytes (all when negative);
    // returns the bytes written.
    std::int64_t InflateMember(ordelin::platform::File& Archive, int Index, const TZLBFileEntry& e,
                               ordelin::platform::File& Out, std::int64_t MaxBytes);
    // Source: the caller's open file, read from its start; null to open SourceFile by name.
    void CompressSource(const std::string& SourceFile, ordelin::platform::File* Source, ordelin::platform::File& Temp,
                        TZLBProgressKind Kind, TZLBFileEntry& Entry);
    void AddMember(const std::string& SourceFile, ordelin::platform::File* Source);
    void ReplaceMember(const std::string& SourceFile, ordelin::platform::File* Source, int Index);
    std::string MemberKey(const std::string& SourceFile) const;
    void FinishTempFile(ordelin::platform::File& Temp);
    void SwapAndReopen(const std::string& TempName, const std::function<void()>& Rollback);

    // The rewrite's destination: the end of the archive's links, refused when the user made it read-only.
    std::string WritableTarget();

    bool FNewArchive = false;
    // True while the component holds an archive it opened or created: a name left by a failed open or
    // create is no archive to rewrite.
    bool FHoldsArchive = false;
    std::string FArchiveName;
    std::string FDisplacedKeptAs;
    TZLBArchiveInfo FInfo{};
    std::vector<std::unique_ptr<TZLBFileEntry>> FFileList;
    TFileCompressionLevel FCompressionLevel = fcDefault;
    bool FExtractWithPath = false;
    bool FRecursePaths = false;
    bool FSavePaths = false;
    bool FCheckCRC = false;
    bool FFastDeflate = false;
    TZLBProgressKind FProgressKind = pkIdle;
    std::string FProgressText;
    std::int32_t FProgressMax = 0;
    std::int32_t FProgressPos = 0;
};
