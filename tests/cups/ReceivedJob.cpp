/*
 * Turns the folder a simulated printer keeps for each job into a ReceivedJob, and its text
 * attributes into paper size, tray, copies and sides. WaitForReceivedJob polls
 * LastReceivedJobNumber until a number above the caller's appears, then ReadJob loads that
 * folder's attributes. The accessors all look names up through Attribute, and the size methods
 * build on it. The disk is the only state shared with the printer, so a caller must take the last
 * number before it prints and pass that to the wait.
 */
#include "ReceivedJob.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

std::string PrinterFolder(SIMULATOR printer)
{
    return std::string(LUMO_CUPSD_DIR) + "/ipp/" + SimulatorName(printer);
}

std::string JobsFolder(SIMULATOR printer)
{
    return PrinterFolder(printer) + "/jobs";
}

// The value of "name=" inside a collection's text ({a=1 b={c=2} d=x}), the
// first at any depth.
std::string Member(const std::string& strCollection, const std::string& strName)
{
    const std::string key = strName + "=";
    for (std::size_t at = strCollection.find(key); at != std::string::npos; at = strCollection.find(key, at + 1)) {
        const char before = at == 0 ? ' ' : strCollection[at - 1];
        // The key must start the text or follow a space or brace, so looking for "source" does not
        // stop inside "media-source=tray-1".
        if (before != ' ' && before != '{')
            continue;
        const std::size_t begin = at + key.size();
        // A value ends at a space or closing brace: in {media-size={x-dimension=21000
        // y-dimension=29700}} y-dimension gives 29700.
        const std::size_t end = strCollection.find_first_of(" }", begin);
        return strCollection.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    }
    return {};
}

// IPP_MEDIA_COL -> media-col
std::string IppName(const std::string& strVariable)
{
    // Drops the four characters of "IPP_", which ReadJob has checked are there.
    std::string name = strVariable.substr(4);
    for (char& c : name)
        c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The name the printer keeps a document of this format under.
std::string DocumentName(const std::string& strFormat)
{
    static const std::map<std::string, std::string> names = {{"application/pdf", "document.pdf"},
                                                             {"image/pwg-raster", "document.pwg"},
                                                             {"image/urf", "document.urf"},
                                                             {"application/postscript", "document.ps"}};
    const auto it = names.find(strFormat);
    return it == names.end() ? "document.bin" : it->second;
}

std::optional<ReceivedJob> ReadJob(SIMULATOR printer, int nJob)
{
    const std::string folder = JobsFolder(printer) + "/" + std::to_string(nJob);
    std::ifstream in(folder + "/attributes");
    if (!in)
        return std::nullopt;
    ReceivedJob job;
    job.nJob = nJob;
    job.printer = printer;
    for (std::string line; std::getline(in, line);) {
        // Splits at the first equals sign, since a collection's value holds more of them.
        const std::size_t eq = line.find('=');
        if (line.rfind("IPP_", 0) == 0 && eq != std::string::npos)
            job.attributes[IppName(line.substr(0, eq))] = line.substr(eq + 1);
    }
    // A job without this attribute gets an empty format, and so the name document.bin.
    job.strFormat = job.attributes["document-format"];
    job.strDocument = folder + "/" + DocumentName(job.strFormat);
    return job;
}

// PWG media names carry their size: iso_a4_210x297mm, na_letter_8.5x11in.
std::string SizeOfMediaName(const std::string& strMedia)
{
    // The size is what follows the last underscore: "210x297mm" in iso_a4_210x297mm.
    const std::size_t last = strMedia.rfind('_');
    if (last == std::string::npos)
        return {};
    std::string size = strMedia.substr(last + 1);
    double scale = 0;
    // The scale turns the unit into hundredths of a millimetre: 210 mm gives 21000, 8.5 in gives
    // 21590. A name with neither unit has no size.
    if (size.size() > 2 && size.compare(size.size() - 2, 2, "mm") == 0)
        scale = 100;
    else if (size.size() > 2 && size.compare(size.size() - 2, 2, "in") == 0)
        scale = 2540;
    const std::size_t x = size.find('x');
    if (scale == 0 || x == std::string::npos)
        return {};
    const double w = std::stod(size.substr(0, x)) * scale;
    // stod stops at the first letter, so the unit left on the height does no harm.
    const double h = std::stod(size.substr(x + 1)) * scale;
    // The cast truncates, so adding a half rounds to the nearest whole number.
    return std::to_string(static_cast<long>(w + 0.5)) + "x" + std::to_string(static_cast<long>(h + 0.5));
}

} // namespace

std::string SimulatorName(SIMULATOR printer)
{
    switch (printer) {
    case SIMULATOR::Pdf: return "pdf";
    case SIMULATOR::PwgRaster: return "pwg";
    case SIMULATOR::AppleRaster: return "urf";
    case SIMULATOR::PostScript: return "ps";
    }
    return {};
}

std::string ReceivedJob::Attribute(const std::string& strName) const
{
    // An attribute of the job itself wins over a media-col member of the same name.
    const auto it = attributes.find(strName);
    if (it != attributes.end())
        return it->second;
    const auto col = attributes.find("media-col");
    return col == attributes.end() ? std::string() : Member(col->second, strName);
}

std::string ReceivedJob::MediaSize() const
{
    // A media keyword decides alone; the dimensions are consulted only when there is none.
    const std::string media = Attribute("media");
    if (!media.empty())
        return SizeOfMediaName(media);
    const std::string x = Attribute("x-dimension");
    const std::string y = Attribute("y-dimension");
    // IPP dimensions are already in hundredths of a millimetre, so they are joined unscaled.
    return x.empty() || y.empty() ? std::string() : x + "x" + y;
}

std::string ReceivedJob::PaperSize() const
{
    const std::string asked = MediaSize();
    return asked.empty() ? SizeOfMediaName(Attribute("media-default")) : asked;
}

std::string ReceivedJob::MediaSource() const
{
    return Attribute("media-source");
}

int ReceivedJob::Copies() const
{
    const std::string copies = Attribute("copies");
    // The empty case is settled first because stoi throws on an empty string.
    return copies.empty() ? 1 : std::stoi(copies);
}

std::string ReceivedJob::Sides() const
{
    const std::string sides = Attribute("sides");
    return sides.empty() ? "one-sided" : sides;
}

std::string ReceivedJob::Orientation() const
{
    return Attribute("orientation-requested");
}

std::string PrinterUri(SIMULATOR printer)
{
    std::ifstream in(PrinterFolder(printer) + "/port");
    std::string port;
    // A missing or empty port file fails this read alike.
    if (!(in >> port))
        return {};
    return "ipp://localhost:" + port + "/ipp/print";
}

int LastReceivedJobNumber(SIMULATOR printer)
{
    int last = 0;
    std::error_code ec;
    // With the error code, a folder that cannot be opened yields no entries instead of throwing,
    // and the result stays 0.
    for (const auto& entry : std::filesystem::directory_iterator(JobsFolder(printer), ec)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit names reach stoi, and they are compared as numbers, so 10 counts as newer
        // than 9.
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
            last = std::max(last, std::stoi(name));
    }
    return last;
}

std::optional<ReceivedJob> WaitForReceivedJob(int nAfter, int nSeconds, SIMULATOR printer)
{
    // Ten looks a second; with nSeconds at 0 it returns nothing without looking.
    for (int i = 0; i < nSeconds * 10; ++i) {
        const int last = LastReceivedJobNumber(printer);
        if (last > nAfter)
            return ReadJob(printer, last);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}
