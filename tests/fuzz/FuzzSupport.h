#pragma once
// What the fuzz targets share: the targets themselves, a way to stop on a broken rule, a
// reader that cuts one input into several, and a scratch folder for the files they write.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Each target takes any bytes; a rule it finds broken ends the process with FuzzCheck.
void FuzzLine(std::string_view input);
void FuzzRead(std::string_view input);
void FuzzProbe(std::string_view input);
void FuzzSettings(std::string_view input);
void FuzzProject(std::string_view input);
void FuzzPageFiller(std::string_view input);
void FuzzReportData(std::string_view input);
void FuzzSource(std::string_view input);
void FuzzPartial(std::string_view input);

// Prints what was expected and aborts, so that libFuzzer keeps the input and a replay fails.
void FuzzCheck(bool holds, std::string_view rule);

// Cuts an input into small pieces: single bytes and fields of a length given by one byte,
// and then the rest. An exhausted input gives zeros and empty fields.
class TFuzzInput {
  public:
    explicit TFuzzInput(std::string_view input) : rest_(input) {}

    std::uint8_t Byte();
    std::string_view Field(); // a length byte, then that many bytes
    std::string_view Rest() const { return rest_; }

  private:
    std::string_view rest_;
};

// A folder of this process, removed when it ends; the targets write their files in it.
const std::string& FuzzFolder();
// Writes `content` byte for byte to `name` in FuzzFolder() and returns the path.
std::string WriteFuzzFile(const std::string& name, std::string_view content);
