// An inline function that both objects of the faulty library define.
#pragma once
[[gnu::noinline]] inline double vesk_faults_twice(double x) { return x * 3.0; }
