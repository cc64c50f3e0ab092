/*
 * Makes a uniquely named folder under the temp path on construction and, on destruction, deletes
 * every file recorded by write or copy, then the folder. Files placed there by other means are not
 * recorded, and a folder left non-empty is not removed.
 */
#pragma once
// A fresh folder under %TEMP% for one test, removed with the files put in it.
#include <windows.h>

#include <string>
#include <vector>

class TempFolder {
 public:
  TempFolder() {
    static int made = 0;
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // The process id, tick count and per-process counter keep two folders made in the same tick
    // apart.
    path_ = std::wstring(base) + L"klt-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++made);
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~TempFolder() {
    for (const std::wstring& f : files_) DeleteFileW(f.c_str());
    RemoveDirectoryW(path_.c_str());
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::wstring write(const std::wstring& name, const std::string& bytes) {
    std::wstring file = path_ + L"\\" + name;
    // CREATE_ALWAYS replaces any file of that name.
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    files_.push_back(file);
    return file;
  }
  // A copy of `from` in this folder; empty when the copy fails.
  std::wstring copy(const std::wstring& from, const std::wstring& name) {
    std::wstring file = path_ + L"\\" + name;
    // FALSE lets the copy overwrite an existing file.
    if (!CopyFileW(from.c_str(), file.c_str(), FALSE)) return {};
    files_.push_back(file);
    return file;
  }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  std::vector<std::wstring> files_;
};
