// tests/support/screens.h — what the programs show on the console: their
// prompts in code page 857, the file-name question, the stop message, and the
// screens of whole runs built from them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace testsupport {

// The sounding program's prompts, in the order of its dialog.
inline constexpr std::string_view LAYERS_PROMPT = "tabaka say\x8Ds\x8D";                   // "tabaka sayısı"
inline constexpr std::string_view RESISTIVITIES_PROMPT = "\x94zdiren\x87ler";              // "özdirençler"
inline constexpr std::string_view THICKNESSES_PROMPT = "tabaka kal\x8Dnl\x8Dklar\x8D";    // "tabaka kalınlıkları"
inline constexpr std::string_view REPORT_NAME_PROMPT =
    "***  \x87\x8Dk\x8D\x9F dosyas\x8D ad\x8Dn\x8D giriniz*******";  // "***  çıkış dosyası adını giriniz*******"
// A text saved in another encoding (UTF-8 makes "sayısı" longer) shows here.
static_assert(LAYERS_PROMPT.size() == 13 && RESISTIVITIES_PROMPT.size() == 11 && THICKNESSES_PROMPT.size() == 19 &&
              REPORT_NAME_PROMPT.size() == 39);

// The sounding program's own answer to a layer count outside 1 … 10, on
// standard error, as its manual page gives it.
inline constexpr std::string_view LAYER_COUNT_MESSAGE =
    "tabaka say\x8Ds\x8D 1 ile 10 aras\x8Dnda olmal\x8D" "d\x8Dr\r\n";  // "tabaka sayısı 1 ile 10 arasında olmalıdır"

// The spectrum program's console lines, in the order of its dialog.
inline constexpr std::string_view COLECOLE_TITLE =
    "** ZAVODO BAG.ILE FREKANS BAGIMLI \x99ZD\x98RENC HESABI**";  // "** ZAVODO BAG.ILE FREKANS BAGIMLI ÖZDİRENC HESABI**"
inline constexpr std::string_view COLECOLE_ASK_PARAMETERS = "***** ... R  ... m .... c ...... To ....  *** GIRINIZ";
inline constexpr std::string_view COLECOLE_RULE_ABOVE = "**************************************";
inline constexpr std::string_view COLECOLE_ASK_FILE =
    ">>\x80\x8Dk\x8D\x9F dosyas\x8D ad\x8Dn\x8D yaz\x8Dn\x8Dz *.*<<<<<<";  // ">>Çıkış dosyası adını yazınız *.*<<<<<<"
inline constexpr std::string_view COLECOLE_RULE_BELOW = "***************************************";
static_assert(COLECOLE_TITLE.size() == 51 && COLECOLE_ASK_PARAMETERS.size() == 53 &&
              COLECOLE_RULE_ABOVE.size() == 38 && COLECOLE_ASK_FILE.size() == 39 && COLECOLE_RULE_BELOW.size() == 39);

// The stop without a stop code, on a line of its own.
inline constexpr std::string_view STOP_MESSAGE = "Stop - Program terminated.\r\n";

// The question for the file name of `unit`; the cursor waits after "? ".
inline std::string fileNameQuestion(int unit) {
  return "File name missing or blank - please enter file name\r\nUNIT " + std::to_string(unit) + "? ";
}

// Console lines each ended by CR LF: on a console unit of its own (piped
// input) every record's line is ended by the next record or by the end of the
// process, and on a terminal by the read that follows it.
inline std::string shownLines(std::initializer_list<std::string_view> texts) {
  std::string screen;
  for (std::string_view text : texts) screen.append(text).append("\r\n");
  return screen;
}

// The sounding program's four prompts as a piped run shows them; the last
// line is ended by the stop or by the file-name question.
inline const std::string MTFORWARD_PROMPTS =
    shownLines({LAYERS_PROMPT, RESISTIVITIES_PROMPT, THICKNESSES_PROMPT, REPORT_NAME_PROMPT});

// The sounding dialog on a terminal: each prompt's line is ended by the read
// after it, then comes the terminal's echo of the lines typed for that read;
// the report-name prompt's line is the last.
inline std::string mtforwardOnTerminal(std::string_view typedLayers, std::string_view typedResistivities,
                                       std::string_view typedThicknesses) {
  return shownLines({LAYERS_PROMPT}).append(typedLayers) + shownLines({RESISTIVITIES_PROMPT}).append(typedResistivities) +
         shownLines({THICKNESSES_PROMPT}).append(typedThicknesses) + shownLines({REPORT_NAME_PROMPT});
}

// The spectrum program's five lines as a piped run shows them; the last one
// is ended by the file-name question or at the end of the process.
inline const std::string COLECOLE_PROMPTS = shownLines(
    {COLECOLE_TITLE, COLECOLE_ASK_PARAMETERS, COLECOLE_RULE_ABOVE, COLECOLE_ASK_FILE, COLECOLE_RULE_BELOW});

// What follows the last prompt's line at the stop: the stop message, then the
// empty line of the end of the process, which ends the still open line once more.
inline const std::string STOPPED = std::string(STOP_MESSAGE) + "\r\n";

}  // namespace testsupport
