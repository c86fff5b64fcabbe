#pragma once

#include "platform/core/picoseconds.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Timing constraints as plain data. They name their objects, so they outlive any netlist and also hold for atoms that
// are made later. Each record can be stored with cereal (strings, vectors and optionals).

/// Whether `name` fits a pattern in which `*` and `?` are wild. Brackets are ordinary characters.
bool sdc_matches(std::string_view pattern, std::string_view name);

struct SDC_OBJECT {
    /// ANY is a bare name: a clock if one bears it, or else every port and cell that does.
    enum class KIND : uint8_t { ANY, CLOCK, PORT, CELL };

    std::string pattern;
    KIND kind = KIND::ANY;

    bool operator==(const SDC_OBJECT&) const = default;
    void serialize(auto& archive) { archive(pattern, kind); }
};

using SDC_OBJECTS = std::vector<SDC_OBJECT>;

struct SDC_CLOCK {
    std::string name;
    PICOSECONDS period = 0;
    SDC_OBJECTS sources; ///< Ports, or cells at whose outputs it starts. None for a virtual clock.
    PICOSECONDS rise = 0;
    std::optional<PICOSECONDS> fall; ///< Half a period after the rise, if not given.

    bool operator==(const SDC_CLOCK&) const = default;
    void serialize(auto& archive) { archive(name, period, sources, rise, fall); }
};

/// Added to the real delay of the clock network: for all that a clock times, or at the clock pin of single cells.
struct SDC_LATENCY {
    SDC_OBJECTS objects;
    PICOSECONDS latency = 0;

    bool operator==(const SDC_LATENCY&) const = default;
    void serialize(auto& archive) { archive(objects, latency); }
};

/// An empty list stands for every clock.
struct SDC_UNCERTAINTY {
    SDC_OBJECTS from;
    SDC_OBJECTS to;
    std::optional<PICOSECONDS> setup;
    std::optional<PICOSECONDS> hold;

    bool operator==(const SDC_UNCERTAINTY&) const = default;
    void serialize(auto& archive) { archive(from, to, setup, hold); }
};

/// The time that a signal spends outside the device. A bound that is never given is not checked.
struct SDC_PORT_DELAY {
    SDC_OBJECTS ports;
    std::string clock;
    std::optional<PICOSECONDS> min;
    std::optional<PICOSECONDS> max;
    bool clock_fall = false;
    bool add_delay = false; ///< Keeps the port's earlier delays against other clock edges.

    bool operator==(const SDC_PORT_DELAY&) const = default;
    void serialize(auto& archive) { archive(ports, clock, min, max, clock_fall, add_delay); }
};

/// A false path, or a minimum delay in place of the hold relationship. An empty list stands for anything.
struct SDC_EXCEPTION {
    SDC_OBJECTS from;
    SDC_OBJECTS to;
    SDC_OBJECTS through;
    std::optional<PICOSECONDS> min_delay; ///< Without it the path is false.
    bool cuts_setup = true;
    bool cuts_hold = true;

    bool operator==(const SDC_EXCEPTION&) const = default;
    void serialize(auto& archive) { archive(from, to, through, min_delay, cuts_setup, cuts_hold); }
};

/// Where two records of a list speak of the same thing, the later holds.
struct SDC_CONSTRAINTS {
    /// While there is no clock, each port that clocks a register has one of this period, under the port's name.
    static constexpr PICOSECONDS DEFAULT_PERIOD = 10'000;

    std::vector<SDC_CLOCK> clocks;
    std::vector<SDC_LATENCY> latencies;
    std::vector<SDC_UNCERTAINTY> uncertainties;
    std::vector<SDC_PORT_DELAY> input_delays;
    std::vector<SDC_PORT_DELAY> output_delays;
    std::vector<SDC_EXCEPTION> exceptions;

    bool operator==(const SDC_CONSTRAINTS&) const = default;
    void serialize(auto& archive)
    {
        archive(clocks, latencies, uncertainties, input_delays, output_delays, exceptions);
    }
};
