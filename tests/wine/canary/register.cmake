# The fault watch's canary: each run faults on purpose and passes only when the
# Wine runner reports it as a fault. Should Wine change the wording of its
# traces, these fail instead of every fault going unseen. The swallowed fault
# must also leave the program running to its end, or it is not the case that
# only the watch can see.
# They prove the watch of Wine's trace, which Windows does not have: the test
# bundle leaves them out.
set(canary ${CMAKE_CURRENT_LIST_DIR}/expect-fault.sh)
set(linux_only LINUX_ONLY "faults on purpose to prove that the watch of Wine's seh trace channel reports it")
add_wine_plain_test(wine.canary.callback FaultCanary.exe callback ${linux_only}
  RUNNER ${canary} --output "went on after the fault in the window procedure")
add_wine_plain_test(wine.canary.unhandled FaultCanary.exe unhandled ${linux_only} RUNNER ${canary})
add_wine_plain_test(wine.canary.raised FaultCanary.exe raised ${linux_only} RUNNER ${canary})
