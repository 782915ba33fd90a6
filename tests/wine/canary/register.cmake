# The fault watch's canary: each run faults on purpose and passes only when the
# Wine runner reports it as a fault. Should Wine change the wording of its
# traces, these fail instead of every fault going unseen. The swallowed fault
# must also leave the program running to its end, or it is not the case that
# only the watch can see.
set(canary ${CMAKE_CURRENT_LIST_DIR}/expect-fault.sh)
add_wine_plain_test(wine.canary.callback FaultCanary.exe callback
  RUNNER ${canary} --output "went on after the fault in the window procedure")
add_wine_plain_test(wine.canary.unhandled FaultCanary.exe unhandled RUNNER ${canary})
add_wine_plain_test(wine.canary.raised FaultCanary.exe raised RUNNER ${canary})
