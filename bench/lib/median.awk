# median(list): the middle of the space-separated numbers in list; for an even count the
# mean of the middle two, as bench/lib/rounds.mjs takes it. Used with awk -f by the
# benchmarks' shell scripts.
function median(list,   n, v, i, j, t) {
  n = split(list, v, " ")
  for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
  return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}
