# The creation handler swept for allocation failures under Wine (see CMakeLists.txt).
add_wine_plain_test(wine.allocationfailures AllocationFailureTests.exe)
