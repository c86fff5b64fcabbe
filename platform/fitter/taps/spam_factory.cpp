#include "platform/fitter/taps/spam_factory.h"

#include "platform/core/files.h"
#include "platform/core/messages.h"
#include "platform/core/user_error.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/project/assignments.h"
#include "platform/project/qhd_project.h"
#include "platform/reports/rdb_report.h"
#include "platform/reports/rdb_table.h"

#include <iterator>
#include <map>
#include <sstream>

namespace {

std::vector<std::string> words_of(const std::string& line)
{
    std::istringstream text(line.substr(0, line.find('#')));
    return {std::istream_iterator<std::string>(text), {}};
}

const std::string& tap_file()
{
    return HDB_OPTION::get_option(PROJECT_OPTION::SLK_FILE)->get_string_value();
}

FIO_PATH tap_file_path()
{
    return QHD_PROJECT::current().get_project_directory() / tap_file();
}

/// A line names one port and its source, and a port is tapped once.
std::string read_tap_file()
{
    constexpr size_t MAX_FILE_SIZE = size_t{64} << 20;
    return fio_read_file(tap_file_path(), MAX_FILE_SIZE, "a tap file can need");
}

/// The inputs of partitions and the outputs of the device, by name.
std::map<std::string, CDB_ATOM_NODE*> index_tappable(const std::vector<CDB_ATOM_NODE*>& ports)
{
    std::map<std::string, CDB_ATOM_NODE*> by_name;
    for (CDB_ATOM_NODE* port : ports) {
        if (port->is_output_port() == port->is(ATOM_TYPE::PIN))
            by_name.emplace(port->get_string_hpath(), port);
    }
    return by_name;
}

class TAP_FILE_MANAGER : public SPAM_FACADE_IF {
public:
    std::vector<SPAM_TAP> get_connections(const std::vector<CDB_ATOM_NODE*>& ports, bool enabled,
                                          bool* success) override
    {
        m_source_by_port.clear();
        if (!enabled)
            return {};
        try {
            return read(ports);
        } catch (const USER_ERROR& error) {
            msg_error("{}", error.what());
            *success = false;
            return {};
        }
    }

    void report(const OUTCOMES& outcomes) override
    {
        if (outcomes.empty())
            return;
        auto& table =
            RDB_REPORT::get_report(REPORT_LABEL::FIT)
                .get_main_folder()
                .create_table<RDB_TCL_TABLE_OBJECT>(SPAM_FACTORY::REPORT_TITLE, {"Port", "Source", "Connected"});
        for (const auto& [port, is_connected] : outcomes) {
            const std::string& source = m_source_by_port.at(port->get_id());
            table.add_row({port->get_string_hpath(), source, is_connected ? "Yes" : "No"});
            if (!is_connected)
                msg_warning("The tap {} could not be connected to {}", port->get_string_hpath(), source);
        }
    }

private:
    std::vector<SPAM_TAP> read(const std::vector<CDB_ATOM_NODE*>& ports)
    {
        const std::string& file = tap_file();
        const std::map<std::string, CDB_ATOM_NODE*> tappable = index_tappable(ports);
        std::istringstream text(read_tap_file());
        std::vector<SPAM_TAP> taps;
        std::string line;
        for (int number = 1; std::getline(text, line); ++number) {
            const std::vector<std::string> words = words_of(line);
            if (words.empty())
                continue;
            if (words.size() != 2)
                throw USER_ERROR("{}:{}: a tap is a port and a source", file, number);
            const auto port = tappable.find(words[0]);
            if (port == tappable.end())
                throw USER_ERROR("{}:{}: {} is no input of a partition or output of the device", file, number,
                                 words[0]);
            if (!m_source_by_port.emplace(port->second->get_id(), words[1]).second)
                throw USER_ERROR("{}:{}: {} is tapped twice", file, number, words[0]);
            taps.push_back({port->second, words[1]});
        }
        return taps;
    }

    std::map<ATOM_ID, std::string> m_source_by_port;
};

} // namespace

bool SPAM_FACTORY::is_spam_needed()
{
    return HDB_OPTION::get_option(PROJECT_OPTION::SLK_FILE) != nullptr;
}

std::set<std::string> SPAM_FACTORY::get_requested_sources()
{
    std::set<std::string> sources;
    if (!is_spam_needed())
        return sources;
    std::istringstream text;
    try {
        text.str(read_tap_file());
    } catch (const USER_ERROR&) {
        return sources; // the tap flow names the file when it reads it
    }
    for (std::string line; std::getline(text, line);) {
        if (const std::vector<std::string> words = words_of(line); words.size() == 2)
            sources.insert(words[1]);
    }
    return sources;
}

std::unique_ptr<SPAM_FACADE_IF> SPAM_FACTORY::create_facade()
{
    return std::make_unique<TAP_FILE_MANAGER>();
}
