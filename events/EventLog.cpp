#include "events/EventLog.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <vector>

#include "events/LogFormat.h"
#include "platform/Clock.h"
#include "text/Cp1251.h"
#include "platform/FileSystem.h"

namespace {

constexpr int CreateAttempts = 1000;

const std::string& CreatedText()
{
    static const std::string text = Utf8ToCp1251("Создан файл регистрации ");
    return text;
}

const std::string& SizeExceededText()
{
    static const std::string text = Utf8ToCp1251("Превышен размер файла регистрации ");
    return text;
}

std::string LogFileName(const std::string& BaseName, int32_t Number)
{
    return BaseName + "." + std::to_string(Number) + ".htm";
}

// The number of a name "<Stem>.*.htm": the text between its last dot and the dot before,
// when it is a whole 32-bit integer ("qarn.12.htm" -> 12; "qarn.old.htm", "qarn.htm" -> none).
bool LogFileNumber(const std::string& Name, const std::string& Stem, int32_t& Number)
{
    static constexpr std::string_view Extension = ".htm";
    if (Name.empty() || Name[0] == '.' || Name.size() < Stem.size() + 1 + Extension.size() ||
        Name.compare(0, Stem.size() + 1, Stem + ".") != 0 || !Name.ends_with(Extension))
        return false;
    const size_t last = Name.size() - Extension.size();
    const size_t before = Name.rfind('.', last - 1);
    if (before == std::string::npos || before < Stem.size())
        return false;
    const char* first = Name.data() + before + 1;
    const char* end = Name.data() + last;
    const auto [stop, error] = std::from_chars(first, end, Number);
    return first != end && error == std::errc() && stop == end;
}

// The numbers of the log files beside BaseName, ascending; directories are not log files.
std::vector<int32_t> ExistingNumbers(const std::string& BaseName)
{
    const size_t slash = BaseName.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : BaseName.substr(0, slash + 1);
    const std::string stem = BaseName.substr(directory.size());
    std::vector<int32_t> numbers;
    for (const std::string& name : ListDirectory(directory.empty() ? "." : directory).ValueOr({})) {
        int32_t number = 0;
        if (LogFileNumber(name, stem, number) && FileExists(directory + name))
            numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Takes a lock whose holder keeps it only for a few microseconds: trying for a while first spares
// the waiting thread a sleep and a wake-up, which would cost more than the row itself.
class TSpinLockGuard {
public:
    explicit TSpinLockGuard(TCriticalSection& Lock) : Lock(Lock)
    {
        for (int i = 0; i < 2000; ++i) {
            if (Lock.TryEnter())
                return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        Lock.Enter();
    }
    ~TSpinLockGuard() { Lock.Leave(); }
    TSpinLockGuard(const TSpinLockGuard&) = delete;
    TSpinLockGuard& operator=(const TSpinLockGuard&) = delete;

private:
    TCriticalSection& Lock;
};

} // namespace

TEventLog::~TEventLog() { CloseFile(); }

void TEventLog::SetBaseName(const std::string& Value)
{
    TLockGuard guard(Lock);
    BaseName = Value;
}

void TEventLog::SetMaxSize(int32_t Value)
{
    TLockGuard guard(Lock);
    MaxSizeBytes = Value;
}

void TEventLog::SetMaxCount(int32_t Value)
{
    TLockGuard guard(Lock);
    MaxFiles = Value;
}

int32_t TEventLog::MaxSize()
{
    TLockGuard guard(Lock);
    return MaxSizeBytes;
}

int32_t TEventLog::MaxCount()
{
    TLockGuard guard(Lock);
    return MaxFiles;
}

std::string TEventLog::FileName()
{
    TLockGuard guard(Lock);
    return CurrentName;
}

void TEventLog::AddEvent(TColor Color, const std::string& Text)
{
    TSpinLockGuard guard(Lock);
    const int64_t now = NowMs();
    if (FileNo == 0)
        Rotate();
    WriteRow(Color, Text, now);
    // A new file's own first row never rotates it, so a tiny limit cannot rotate endlessly;
    // without an open file there is no size to test.
    if (Opening || MaxSizeBytes <= 0 || !Handle.IsOpen() || FileSize < MaxSizeBytes)
        return;
    WriteRow(clDarkNavy, SizeExceededText(), now);
    Rotate();
}

void TEventLog::WriteRow(TColor Color, const std::string& Text, int64_t EpochMs)
{
    if (!Handle.IsOpen() || FileSize < 0)
        return;
    // The row goes where the footer starts, and the footer follows it again.
    std::string bytes = LogRow(Color, Text, ToLocalTime(EpochMs));
    bytes.append(LogFooter);
    const int64_t offset = std::max<int64_t>(0, FileSize - static_cast<int64_t>(LogFooter.size()));
    if (Handle.WriteAt(offset, bytes.data(), bytes.size())) {
        FileSize = offset + static_cast<int64_t>(bytes.size());
        return;
    }
    // A short write (a full disk) leaves no part of the row: the file is cut back to where the
    // row began and gets its footer again. Should the footer not fit either, the next row still
    // goes to where the row began.
    if (!Handle.Truncate(offset)) {
        FileSize = Handle.Size().ValueOr(-1);
        return;
    }
    (void)Handle.WriteAt(offset, LogFooter.data(), LogFooter.size());
    FileSize = offset + static_cast<int64_t>(LogFooter.size());
}

void TEventLog::Rotate()
{
    TLockGuard guard(Lock);
    CloseFile();
    const std::vector<int32_t> numbers = ExistingNumbers(BaseName);
    if (FileNo == 0 && !numbers.empty())
        FileNo = numbers.back();
    // The count includes the file just closed, so MaxCount + 1 files remain with the new one.
    const int64_t excess = static_cast<int64_t>(numbers.size()) - std::max<int32_t>(MaxFiles, 0);
    for (int64_t i = 0; i < excess; ++i)
        (void)DeleteFile(LogFileName(BaseName, numbers[static_cast<size_t>(i)]));
    OpenNext();
}

void TEventLog::OpenNext()
{
    TLockGuard guard(Lock);
    CloseFile();
    for (int attempt = 0; attempt < CreateAttempts && FileNo < INT32_MAX; ++attempt) {
        ++FileNo;
        CurrentName = LogFileName(BaseName, FileNo);
        if (Handle.Open(CurrentName, TOpenMode::CreateNew))
            break;
    }
    if (!Handle.IsOpen())
        return; // no writable directory: rows are lost until the next run
    std::string page = LogHeader();
    page.append(LogFooter);
    const TStatus written = Handle.WriteAt(0, page.data(), page.size());
    FileSize = written ? static_cast<int64_t>(page.size()) : Handle.Size().ValueOr(-1);
    Opening = true;
    AddEvent(clBlack, CreatedText() + CurrentName);
    Opening = false;
}

void TEventLog::CloseFile()
{
    TLockGuard guard(Lock);
    if (Handle.IsOpen())
        (void)Handle.Close();
}
