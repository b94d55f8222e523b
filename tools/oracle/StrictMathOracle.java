// Reference values from Java's StrictMath, whose results are defined to be
// fdlibm's bit for bit.
//
// Usage: java StrictMathOracle FUNCTION < inputs > results
// Each input line holds one bit pattern (two for pow and fmod) as 16 hex
// digits; each output line is the result's bit pattern as 16 hex digits.
// Functions: exp log pow sin cos atan sqrt floor fmod.
import java.io.BufferedReader;
import java.io.BufferedWriter;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;

public final class StrictMathOracle {
  private static double arg(String s) {
    return Double.longBitsToDouble(Long.parseUnsignedLong(s, 16));
  }

  public static void main(String[] args) throws Exception {
    if (args.length != 1) {
      System.err.println("usage: StrictMathOracle FUNCTION < inputs");
      System.exit(2);
    }
    final String fn = args[0];
    BufferedReader in = new BufferedReader(new InputStreamReader(System.in), 1 << 16);
    BufferedWriter out = new BufferedWriter(new OutputStreamWriter(System.out), 1 << 16);
    String line;
    while ((line = in.readLine()) != null) {
      line = line.trim();
      if (line.isEmpty()) continue;
      String[] f = line.split("\\s+");
      double x = arg(f[0]);
      double r;
      switch (fn) {
        case "exp": r = StrictMath.exp(x); break;
        case "log": r = StrictMath.log(x); break;
        case "sin": r = StrictMath.sin(x); break;
        case "cos": r = StrictMath.cos(x); break;
        case "atan": r = StrictMath.atan(x); break;
        case "sqrt": r = StrictMath.sqrt(x); break;
        case "floor": r = StrictMath.floor(x); break;
        case "pow": r = StrictMath.pow(x, arg(f[1])); break;
        case "fmod": r = x % arg(f[1]); break;
        default:
          System.err.println("StrictMathOracle: unknown function " + fn);
          System.exit(2);
          return;
      }
      // raw bits: NaN payloads are kept as the JVM produced them
      String h = Long.toHexString(Double.doubleToRawLongBits(r));
      for (int i = h.length(); i < 16; i++) out.write('0');
      out.write(h);
      out.write('\n');
    }
    out.flush();
  }
}
