create_clock -name clk -period 4 [get_ports clk]

# The clock reaches these registers late, so the short paths into them miss their hold time.
set_clock_latency 0.35 {delay[2]}
set_clock_latency 0.30 {crc[5]}
