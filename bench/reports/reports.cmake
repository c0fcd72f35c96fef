# Report benchmarks:
#   report-pdf  the list report of every item to PDF beside a raw QPdfWriter loop
target_sources(varnok-bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ReportPdfBench.cpp)
target_link_libraries(varnok-bench PRIVATE varnok_reports)
