melodrion-resort --by composer Melodrion.dat
