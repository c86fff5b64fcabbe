#pragma once

#include "platform/netlist/cdb_export_names.h"

#include <functional>
#include <map>
#include <vector>

/// A net of the file that is being written, its inverse, or a constant.
struct BLIF_LITERAL {
    std::string net; ///< Empty for the constant 0.
    bool inverted = false;

    static BLIF_LITERAL constant(bool level) { return {"", level}; }
    bool is_constant() const { return net.empty(); }
    BLIF_LITERAL operator!() const { return {net, !inverted}; }
    auto operator<=>(const BLIF_LITERAL&) const = default;
};

/// The body of a BLIF model, built from functions of literals. Only the writer uses it.
class BLIF_OUTPUT {
public:
    using LITERALS = std::vector<BLIF_LITERAL>;
    /// Of at most six inputs. Input k has the level of bit k.
    using FUNCTION = std::function<bool(unsigned levels)>;

    std::string claim(std::string_view name) { return m_names.claim(name); }
    void add_line(std::string_view line);
    const std::string& text() const { return m_text; }

    /// Drives the claimed net `net` with a `.names`.
    void define(const std::string& net, const LITERALS& inputs, const FUNCTION& function);
    void define_buffer(const std::string& net, const BLIF_LITERAL& input);
    /// The function as a literal. Only when it is more than one of its inputs does it take a new net, named like
    /// `name`.
    BLIF_LITERAL derive(std::string_view name, const LITERALS& inputs, const FUNCTION& function);
    /// A net that carries the literal, for statements that cannot invert.
    std::string net_of(const BLIF_LITERAL& literal);

private:
    struct TRUTH_TABLE;
    void write(const std::string& net, const TRUTH_TABLE& table);

    CDB_EXPORT_NAMES m_names{"#"};
    std::map<BLIF_LITERAL, std::string> m_literal_nets;
    std::string m_text;
};
