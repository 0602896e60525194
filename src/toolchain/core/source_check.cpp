// Checking a source as the user types: the assembler run in memory on the open pages' texts.
#include "toolchain/core/source_check.h"

#include "assembler/assembler.h"

namespace kavro::toolchain {

namespace {

// The disk for reading, the pages' texts before it, and no writing at all.
class PageFiles final : public assembler::FileAccess {
public:
    explicit PageFiles(const std::map<std::string, std::string>& texts) : m_texts(texts) { }

    std::optional<std::string> read(const std::string& path) override
    {
        // Pages are keyed by normalized full names, so the path is normalized first; a page's text
        // is used whether or not it has been saved.
        if (const auto it = m_texts.find(normalFileName(path)); it != m_texts.end())
            return it->second;
        return m_disk.read(path);
    }

    // Every write reports failure, so a check leaves no files behind.
    std::optional<std::size_t> writeAll(const std::vector<assembler::OutputFile>&) override { return std::nullopt; }

private:
    const std::map<std::string, std::string>& m_texts;
    assembler::DiskFiles m_disk;
};

} // namespace

std::string normalFileName(const std::string& fileName) { return resolveDiagnosticFile(fileName, "/"); }

CheckResult checkSource(const std::string& fileName, const std::map<std::string, std::string>& texts,
                        const std::atomic<bool>* cancel)
{
    PageFiles files(texts);
    assembler::AssemblerOptions options;
    // collectCode fills assembly.code, which is moved into the result below.
    options.cancel = cancel;
    options.collectCode = true;
    assembler::Assembler assembler(files, options);
    assembler::Assembly assembly = assembler.run(fileName);

    CheckResult result;
    result.cancelled = assembly.cancelled;
    for (const std::string& source : assembly.sources)
        result.sources.push_back(normalFileName(source));
    // When the assembly lists no sources, the checked file still comes first, so sources is never
    // empty.
    if (result.sources.empty())
        result.sources.push_back(normalFileName(fileName));
    result.code = std::move(assembly.code);
    for (const assembler::Report& report : assembly.reports) {
        // A report without a line number is dropped, as each Diagnostic belongs to a line.
        if (report.line <= 0)
            continue;
        Diagnostic d;
        d.file = normalFileName(report.path);
        d.line = report.line;
        d.severity = report.warning ? Severity::Warning : Severity::Error;
        d.message = report.message;
        result.diagnostics.push_back(std::move(d));
    }
    return result;
}

} // namespace kavro::toolchain
